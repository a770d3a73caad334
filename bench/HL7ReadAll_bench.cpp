// The message store as a caller uses it: parse, then read every repetition, component and
// sub-component of every field through the public read API with its counts, or segment by segment
// with ReadSegmentValues (checked first to read the very values of the cursor walk), beside the
// parse alone; the counts on a short and on a 5 MB field with the allocations they make; parse and
// assemble of 1 to 50 MB Base64 payloads (with the page faults and system time of their timed
// parts), into a kept message object and into a new one; FHS/BHS batches of 1,000 to 50,000
// messages parsed, assembled and selected and read through the translator; and the peak memory of
// the largest cases. Beside them, in the same run, the references: a memchr count of the CR and
// '|' bytes of the same text, a count of every separator, a walk of field entries, and a memcpy of
// a received copy of the payload or batch (what its assembly costs the memory system).
//
// This file replaces the global allocation functions of the benchmark program with counting ones
// (a thread-local counter; the allocation itself is malloc's).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "HL7BenchMessages.h"
#include "HL7BenchTranslator.h"
#include "hl7/RegisterHL7.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"

namespace {
thread_local std::size_t tAllocations = 0;

void* CountedAllocation(std::size_t size) {
  ++tAllocations;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void* CountedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
  ++tAllocations;
  std::size_t align = static_cast<std::size_t>(alignment);
  std::size_t rounded = (size + align - 1) / align * align;
  if (void* memory = std::aligned_alloc(align, rounded ? rounded : align)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
  return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
  return CountedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return CountedAlignedAllocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return CountedAlignedAllocation(size, alignment);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}

namespace halyard {
namespace {

// ---------------------------------------------------------------------------------------------
// Peak memory: the high-water mark of the resident set, reset before a case.

std::size_t StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, length, key) == 0) return std::strtoull(line.c_str() + length, nullptr, 10);
  return 0;
}

// Resets VmHWM to the current resident set (Linux 4.0 and later); false when it cannot.
bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// Reports the peak resident set of one run of `work` beyond what was resident before it, as a
// multiple of `inputBytes` (the caller's copy of the input is resident before and not counted).
// The cases call it before their timing loop: run alone, the heap then holds little but the input.
template <typename TWork>
void ReportPeak(benchmark::State& state, std::size_t inputBytes, TWork work) {
  if (!ResetPeakMemory()) {
    state.counters["peak/input"] = -1;
    return;
  }
  const std::size_t before = StatusKilobytes("VmRSS:");
  work();
  const std::size_t peak = StatusKilobytes("VmHWM:");
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["input_MB"] = static_cast<double>(inputBytes) / 1048576.0;
  state.counters["extra/input"] =
      static_cast<double>(peak - before) * 1024.0 / static_cast<double>(inputBytes);
}

// ---------------------------------------------------------------------------------------------
// Page faults and system time of the timed parts alone (fresh memory from the system shows in
// them), per iteration: a case marks each timed part with Start and Stop.

class TTimedUsage {
 public:
  void Start() { getrusage(RUSAGE_SELF, &FStart); }
  void Stop() {
    rusage end{};
    getrusage(RUSAGE_SELF, &end);
    FFaults += static_cast<double>(end.ru_minflt - FStart.ru_minflt + end.ru_majflt -
                                   FStart.ru_majflt);
    FSystemMs += Milliseconds(end.ru_stime) - Milliseconds(FStart.ru_stime);
  }
  void Report(benchmark::State& state) const {
    state.counters["faults"] = benchmark::Counter(FFaults, benchmark::Counter::kAvgIterations);
    state.counters["sys_ms"] = benchmark::Counter(FSystemMs, benchmark::Counter::kAvgIterations);
  }

 private:
  static double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  }
  rusage FStart{};
  double FFaults = 0, FSystemMs = 0;
};

// ---------------------------------------------------------------------------------------------
// Messages

std::string Oru(int observations) {
  std::mt19937 random(7);
  return TypicalORU(random, observations);
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

// A batch case's figures: bytes per second and the time per message (range(0) messages).
void SetBatchFigures(benchmark::State& state, std::size_t bytes) {
  SetBytes(state, bytes);
  state.counters["us/message"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)) / 1e6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An every-value case's figures: bytes per second of the message's text, and values per second
// (`valueBytes`, the length of the values read, kept from the optimiser).
void SetValueFigures(benchmark::State& state, std::size_t textBytes, std::int64_t values,
                     std::size_t valueBytes) {
  benchmark::DoNotOptimize(valueBytes);
  SetBytes(state, textBytes);
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------
// References

void BM_ReadAllReference(benchmark::State& state) {
  const std::string text = Oru(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CountCRAndPipe(text));
  SetBytes(state, text.size());
}
BENCHMARK(BM_ReadAllReference)->Arg(10)->Arg(500);

// The reference of the every-value walks: the values counted by their separators alone.
void BM_ReadAllValuesReference(benchmark::State& state) {
  const std::string text = Oru(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CountValueSeparators(text));
  SetBytes(state, text.size());
}
BENCHMARK(BM_ReadAllValuesReference)->Arg(10)->Arg(500);

// The reference of the field reads: the fields' entries (as the store's index holds them) walked.
void BM_ReadAllFieldEntriesReference(benchmark::State& state) {
  const std::string text = Oru(static_cast<int>(state.range(0)));
  const std::vector<TBenchFieldEntry> entries = FieldEntries(text);
  for (auto _ : state) benchmark::DoNotOptimize(WalkFieldEntries(entries));
  SetBytes(state, text.size());
}
BENCHMARK(BM_ReadAllFieldEntriesReference)->Arg(10)->Arg(500);

// The payload sizes the cases run at, in MB.
void PayloadSizes(benchmark::internal::Benchmark* bench) {
  for (int megabytes : {1, 5, 10, 20, 50}) bench->Arg(megabytes);
  bench->Unit(benchmark::kMillisecond);
}

void BM_PayloadReference(benchmark::State& state) {
  const std::string text = PayloadMessage(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(CountCRAndPipe(text));
  SetBytes(state, text.size());
}
BENCHMARK(BM_PayloadReference)->Apply(PayloadSizes);

// The memory system's share of an assembly: the received copy (made outside the timing, as the
// parse cases make it) copied once with memcpy into a buffer of its size kept from run to run.
void CopyReceivedCase(benchmark::State& state, const std::string& text) {
  std::string output(text.size(), '\0');
  for (auto _ : state) {
    state.PauseTiming();
    std::string received = text;
    state.ResumeTiming();
    std::memcpy(output.data(), received.data(), received.size());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, text.size());
}

void BM_PayloadCopyReference(benchmark::State& state) {
  CopyReceivedCase(state, PayloadMessage(static_cast<std::size_t>(state.range(0)) << 20));
}
BENCHMARK(BM_PayloadCopyReference)->Apply(PayloadSizes);

void BM_BatchCopyReference(benchmark::State& state) {
  const std::string text = Batch(static_cast<int>(state.range(0)));
  CopyReceivedCase(state, text);
  SetBatchFigures(state, text.size());
}
BENCHMARK(BM_BatchCopyReference)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BatchReference(benchmark::State& state) {
  const std::string text = Batch(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CountCRAndPipe(text));
  SetBytes(state, text.size());
}
BENCHMARK(BM_BatchReference)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Every value through the public read API

// Visits every repetition, component and sub-component of every field of `message` as a caller
// walking its structure does: the counts say how many there are, each value is read as a view
// and handed to `visit` with its place. Field 1 of a header segment (the encoding characters)
// is not a value.
template <typename TVisit>
void WalkEveryValue(THL7_Message& message, std::string& scratch, TVisit visit) {
  const int segments = message.GetSegmentCount();
  for (int segment = 0; segment < segments; ++segment) {
    message.RestorePosition({segment, 1, 0, 0, 0});
    const int fields = message.Hl7FieldCount();
    const std::string name = message.GetSegmentName(segment);
    const bool header = name == "MSH" || name == "FHS" || name == "BHS";
    for (int field = header ? 2 : 1; field <= fields; ++field) {
      message.RestorePosition({segment, field, 0, 0, 0});
      const int repeats = std::max(message.GetHL7RepeatCount(), 1);
      for (int repeat = 1; repeat <= repeats; ++repeat) {
        message.RestorePosition({segment, field, repeat, 0, 0});
        const int components = std::max(message.GetHL7ComponentCount(), 1);
        for (int component = 1; component <= components; ++component) {
          message.RestorePosition({segment, field, repeat, component, 0});
          const int subComponents = std::max(message.GetHL7SubComponentCount(), 1);
          for (int subComponent = 1; subComponent <= subComponents; ++subComponent) {
            message.RestorePosition({segment, field, repeat, component, subComponent});
            visit(segment, field, repeat, component, subComponent, message.HL7FieldView(scratch));
          }
        }
      }
    }
  }
}

// The walk above reading every value; returns the values read, `bytes` receives their total
// length.
std::int64_t ReadEveryValue(THL7_Message& message, std::string& scratch, std::size_t& bytes) {
  std::int64_t values = 0;
  WalkEveryValue(message, scratch, [&](int, int, int, int, int, std::string_view text) {
    bytes += text.size();
    ++values;
  });
  return values;
}

// Parse and read every value, the message object kept from text to text, or with `fresh` a new
// one for each text, as a caller that receives messages one by one makes it.
void ParseAndReadEveryValueCase(benchmark::State& state, bool fresh) {
  const std::string text = Oru(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  std::string scratch;
  std::int64_t values = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (fresh) message = MakeRef<THL7_Message>();
    message->SetHL7MessageString(text);
    values += ReadEveryValue(*message, scratch, bytes);
  }
  SetValueFigures(state, text.size(), values, bytes);
  state.counters["values"] = static_cast<double>(values) / static_cast<double>(state.iterations());
}

void BM_ParseAndReadEveryValue(benchmark::State& state) {
  ParseAndReadEveryValueCase(state, false);
}
BENCHMARK(BM_ParseAndReadEveryValue)->Arg(10)->Arg(500);

void BM_FreshParseAndReadEveryValue(benchmark::State& state) {
  ParseAndReadEveryValueCase(state, true);
}
BENCHMARK(BM_FreshParseAndReadEveryValue)->Arg(10)->Arg(500);

// The same walk over a message parsed once: the reads alone, indexes made.
void BM_ReadEveryValueAgain(benchmark::State& state) {
  const std::string text = Oru(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(text);
  std::string scratch;
  std::int64_t values = 0;
  std::size_t bytes = 0;
  for (auto _ : state) values += ReadEveryValue(*message, scratch, bytes);
  SetValueFigures(state, text.size(), values, bytes);
}
BENCHMARK(BM_ReadEveryValueAgain)->Arg(10)->Arg(500);

// The same values read segment by segment with ReadSegmentValues, which walks each line once
// instead of moving the cursor to every value.
std::int64_t ReadEverySegmentsValues(THL7_Message& message, THL7Values& values,
                                     std::size_t& bytes) {
  std::int64_t count = 0;
  const int segments = message.GetSegmentCount();
  for (int segment = 0; segment < segments; ++segment) {
    message.ReadSegmentValues(segment, values);
    for (const THL7Value& value : values) bytes += value.Text.size();
    count += static_cast<std::int64_t>(values.size());
  }
  return count;
}

void BM_ParseAndReadSegmentValues(benchmark::State& state) {
  const std::string text = Oru(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  THL7Values segmentValues;
  std::int64_t values = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    values += ReadEverySegmentsValues(*message, segmentValues, bytes);
  }
  SetValueFigures(state, text.size(), values, bytes);
  state.counters["values"] = static_cast<double>(values) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParseAndReadSegmentValues)->Arg(10)->Arg(500);

// Whether ReadSegmentValues gives `text` the very values, places and texts, in the order the
// cursor walk reads them: the in-order cases below stand for the walk only when it does.
bool InOrderReadsAsTheCursorWalk(const std::string& text) {
  using TPlacedValue = std::tuple<int, int, int, int, int, std::string>;
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(text);
  std::vector<TPlacedValue> walked, inOrder;
  std::string scratch;
  WalkEveryValue(*message, scratch, [&](int s, int f, int r, int c, int sc, std::string_view v) {
    walked.emplace_back(s, f, r, c, sc, std::string(v));
  });
  THL7Values values;
  for (int segment = 0; segment < message->GetSegmentCount(); ++segment) {
    message->ReadSegmentValues(segment, values);
    for (const THL7Value& value : values)
      inOrder.emplace_back(segment, value.Field, value.Repeat, value.Component,
                           value.SubComponent, std::string(value.Text));
  }
  return walked == inOrder;
}

// Every value read in order with ReadSegmentValues: on a message parsed once (the reads alone),
// or parsed each time into a new object as a caller receiving messages one by one makes it.
void BM_ReadEveryValueInOrder(benchmark::State& state, bool parse) {
  const std::string text = Oru(static_cast<int>(state.range(0)));
  if (!InOrderReadsAsTheCursorWalk(text)) {
    state.SkipWithError("ReadSegmentValues does not read the values the cursor walk reads");
    return;
  }
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(text);
  THL7Values segmentValues;
  std::int64_t values = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (parse) {
      message = MakeRef<THL7_Message>();
      message->SetHL7MessageString(text);
    }
    values += ReadEverySegmentsValues(*message, segmentValues, bytes);
  }
  SetValueFigures(state, text.size(), values, bytes);
}

BENCHMARK_CAPTURE(BM_ReadEveryValueInOrder, Again, false)->Arg(10)->Arg(500);
BENCHMARK_CAPTURE(BM_ReadEveryValueInOrder, FreshParse, true)->Arg(10)->Arg(500);

// The parse alone, as the cases above make it (the text copied into the message).
void BM_ParseOnly(benchmark::State& state) {
  const std::string text = Oru(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    benchmark::DoNotOptimize(message->GetSegmentCount());
  }
  SetBytes(state, text.size());
}
BENCHMARK(BM_ParseOnly)->Arg(10)->Arg(500);

// ---------------------------------------------------------------------------------------------
// Counts: a 20-byte OBX-3 and a 5 MB OBX-5, with the allocations made while counting

// range(0): 0 for OBX-3 of a typical message ("718-7^Haemoglobin^LN", 20 bytes), 1 for the OBX-5
// of a 5 MB payload.
void BM_Counts(benchmark::State& state) {
  const bool large = state.range(0) == 1;
  const std::string text = large ? PayloadMessage(std::size_t(5) << 20) : Oru(1);
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(text);
  const int segment = message->GetSegmentCount() - (large ? 1 : 2);
  const int field = large ? 5 : 3;
  message->RestorePosition({segment, field, 0, 0, 0});
  std::int64_t total = 0;
  const std::size_t allocationsBefore = tAllocations;
  for (auto _ : state) {
    message->RestorePosition({segment, field, 0, 0, 0});
    total += message->GetHL7RepeatCount();
    message->RestorePosition({segment, field, 1, 0, 0});
    total += message->GetHL7ComponentCount();
    message->RestorePosition({segment, field, 1, 1, 0});
    total += message->GetHL7SubComponentCount();
  }
  benchmark::DoNotOptimize(total);
  state.counters["allocs/iter"] = static_cast<double>(tAllocations - allocationsBefore) /
                                  static_cast<double>(state.iterations());
  state.counters["counts"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Counts)->Arg(0)->Arg(1);

// The first count of a freshly parsed 5 MB field (the parse outside the timing): what a caller
// pays once per field.
void BM_FirstCountOfLargeField(benchmark::State& state) {
  const std::string text = PayloadMessage(std::size_t(5) << 20);
  auto message = MakeRef<THL7_Message>();
  std::size_t allocations = 0;
  std::int64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    message->SetHL7MessageString(text);
    const int segment = message->GetSegmentCount() - 1;
    message->RestorePosition({segment, 5, 1, 0, 0});
    const std::size_t before = tAllocations;
    state.ResumeTiming();
    total += message->GetHL7ComponentCount();
    allocations += tAllocations - before;
  }
  benchmark::DoNotOptimize(total);
  state.counters["allocs/iter"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstCountOfLargeField)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// Payloads of 1 to 50 MB

// The received bytes moved into `message` (as bytes read as UTF-8 when `asBytes`, else as text)
// and the message assembled again.
void ParseAndAssemble(THL7_Message& message, std::string received, bool asBytes) {
  if (asBytes)
    message.SetHL7MessageRawString(std::move(received), teUTF8);
  else
    message.SetHL7MessageString(std::move(received));
  std::string assembled = message.GetHL7MessageRawString(teUTF8);
  benchmark::DoNotOptimize(assembled.data());
}

// Parse and assemble of `text`, the received copy made outside the timing and moved in as a
// receiver hands it; with `peak`, the peak memory of one run first.
void ParseAndAssembleCase(benchmark::State& state, const std::string& text, bool asBytes,
                          bool peak) {
  if (peak) {
    std::string received = text;
    auto fresh = MakeRef<THL7_Message>();
    ReportPeak(state, text.size(), [&] { ParseAndAssemble(*fresh, std::move(received), asBytes); });
  }
  auto message = MakeRef<THL7_Message>();
  TTimedUsage usage;
  for (auto _ : state) {
    state.PauseTiming();
    std::string received = text;
    state.ResumeTiming();
    usage.Start();
    ParseAndAssemble(*message, std::move(received), asBytes);
    usage.Stop();
  }
  usage.Report(state);
}

void BM_PayloadParseAndAssembleMB(benchmark::State& state) {
  const std::string text = PayloadMessage(static_cast<std::size_t>(state.range(0)) << 20);
  ParseAndAssembleCase(state, text, true, state.range(0) == 50);
  SetBytes(state, text.size());
}
BENCHMARK(BM_PayloadParseAndAssembleMB)->Apply(PayloadSizes);

// The same with a new message object for each payload, as a receiver that makes one per message
// does: its assembly is written into fresh memory from the system (the faults and system time
// show it); the object is let go outside the timing.
void BM_PayloadParseAndAssembleFreshMB(benchmark::State& state) {
  const std::string text = PayloadMessage(static_cast<std::size_t>(state.range(0)) << 20);
  TTimedUsage usage;
  for (auto _ : state) {
    state.PauseTiming();
    std::string received = text;
    TRef<THL7_Message> message;
    state.ResumeTiming();
    usage.Start();
    message = MakeRef<THL7_Message>();
    ParseAndAssemble(*message, std::move(received), true);
    usage.Stop();
    state.PauseTiming();
    message = nullptr;
    state.ResumeTiming();
  }
  usage.Report(state);
  SetBytes(state, text.size());
}
BENCHMARK(BM_PayloadParseAndAssembleFreshMB)->Apply(PayloadSizes);

// Hands `message` a copy of `text` as a receiver does: the copy made outside the timing, moved in.
void LoadReceivedCopy(benchmark::State& state, THL7_Message& message, const std::string& text,
                      TTimedUsage& usage) {
  state.PauseTiming();
  std::string received = text;
  state.ResumeTiming();
  usage.Start();
  message.SetHL7MessageRawString(std::move(received), teUTF8);
}

// The two halves of the case above, to show where its time goes: the load alone (the received
// text moved in, its line breaks found), and the assembly alone of a message loaded once.
void BM_PayloadParseOnlyMB(benchmark::State& state) {
  const std::string text = PayloadMessage(static_cast<std::size_t>(state.range(0)) << 20);
  auto message = MakeRef<THL7_Message>();
  TTimedUsage usage;
  for (auto _ : state) {
    LoadReceivedCopy(state, *message, text, usage);
    benchmark::DoNotOptimize(message->GetSegmentCount());
    usage.Stop();
  }
  usage.Report(state);
  SetBytes(state, text.size());
}
BENCHMARK(BM_PayloadParseOnlyMB)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_PayloadAssembleOnlyMB(benchmark::State& state) {
  const std::string text = PayloadMessage(static_cast<std::size_t>(state.range(0)) << 20);
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageRawString(std::string(text), teUTF8);
  TTimedUsage usage;
  for (auto _ : state) {
    usage.Start();
    std::string assembled = message->GetHL7MessageRawString(teUTF8);
    benchmark::DoNotOptimize(assembled.data());
    usage.Stop();
  }
  usage.Report(state);
  SetBytes(state, text.size());
}
BENCHMARK(BM_PayloadAssembleOnlyMB)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The same with the assembled text handed to the caller and dropped outside the timing: for
// 20 MB and more its release is a return of the pages to the system, the caller's cost.
void BM_PayloadParseAndAssembleCallerFreesMB(benchmark::State& state) {
  const std::string text = PayloadMessage(static_cast<std::size_t>(state.range(0)) << 20);
  auto message = MakeRef<THL7_Message>();
  TTimedUsage usage;
  for (auto _ : state) {
    LoadReceivedCopy(state, *message, text, usage);
    std::string assembled = message->GetHL7MessageRawString(teUTF8);
    benchmark::DoNotOptimize(assembled.data());
    usage.Stop();
    state.PauseTiming();
    assembled = std::string();
    state.ResumeTiming();
  }
  usage.Report(state);
  state.counters["expansions"] = message->BufferExpansions();
  SetBytes(state, text.size());
}
BENCHMARK(BM_PayloadParseAndAssembleCallerFreesMB)->Apply(PayloadSizes);

// ---------------------------------------------------------------------------------------------
// Batches of 1,000 to 50,000 messages

void BM_BatchParse(benchmark::State& state) {
  const std::string text = Batch(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    state.PauseTiming();
    std::string received = text;
    state.ResumeTiming();
    message->SetHL7MessageString(std::move(received));
    benchmark::DoNotOptimize(message->GetSegmentCount());
  }
  SetBatchFigures(state, text.size());
}
BENCHMARK(BM_BatchParse)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BatchParseAndAssembleN(benchmark::State& state) {
  const std::string text = Batch(static_cast<int>(state.range(0)));
  ParseAndAssembleCase(state, text, false, state.range(0) == 50000);
  SetBatchFigures(state, text.size());
}
BENCHMARK(BM_BatchParseAndAssembleN)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// Each message of the batch selected in turn through the translator and field 3 of each of its
// segments read; the batch is parsed outside the timing, the translator's sync with it inside.
void BM_BatchSelectAndRead(benchmark::State& state) {
  RegisterHL7();
  const std::string text = Batch(static_cast<int>(state.range(0)));
  THL7Message component;
  THL7MsgTranslator translator;
  std::size_t total = 0;
  if (state.range(0) == 50000) {
    std::string received = text;
    THL7Message fresh;
    THL7MsgTranslator freshTranslator;
    ReportPeak(state, text.size(), [&] {
      fresh.SetHL7MessageString(std::move(received));
      freshTranslator.SetMessageComponent(&fresh);
      freshTranslator.SetIndividualMessages(true);
      total += SelectEachMessageAndReadSegments(freshTranslator);
    });
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::string received = text;
    component.SetHL7MessageString(std::move(received));
    translator.SetMessageComponent(&component);
    translator.SetIndividualMessages(true);
    state.ResumeTiming();
    total += SelectEachMessageAndReadSegments(translator);
  }
  benchmark::DoNotOptimize(total);
  SetBatchFigures(state, text.size());
}
BENCHMARK(BM_BatchSelectAndRead)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
