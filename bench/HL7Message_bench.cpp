// The ER7 message store's speed on generated messages: parse, parse with byte-exact assembly,
// FHS/BHS batches of 1,000 to 10,000 messages and reading every field;
// beside them a reference loop that counts the CR and '|' bytes of the same buffer with memchr,
// and for the field reads a walk of the fields' entries alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "HL7BenchMessages.h"
#include "hl7/er7/HL7Decoder.h"

namespace halyard {
namespace {

std::string Corpus(int observations, unsigned seed = 7) {
  std::mt19937 random(seed);
  return TypicalORU(random, observations);
}

void BM_ReferenceCountCRAndPipe(benchmark::State& state) {
  std::string text = Corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(CountCRAndPipe(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReferenceCountCRAndPipe)->Arg(10)->Arg(30)->Arg(500);

// The reference of the field reads: the fields' offsets and first-part lengths in 8-byte entries
// like the store's index (made outside the timing), walked.
void BM_ReferenceWalkFieldEntries(benchmark::State& state) {
  const std::string text = Corpus(static_cast<int>(state.range(0)));
  const std::vector<TBenchFieldEntry> entries = FieldEntries(text);
  for (auto _ : state) benchmark::DoNotOptimize(WalkFieldEntries(entries));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["fields"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_ReferenceWalkFieldEntries)->Arg(10)->Arg(500);

void BM_Parse(benchmark::State& state) {
  std::string text = Corpus(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    benchmark::DoNotOptimize(message->GetSegmentCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Parse)->Arg(10)->Arg(30)->Arg(500);

void BM_ParseAndAssemble(benchmark::State& state) {
  std::string text = Corpus(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    std::string assembled = message->GetHL7MessageRawString(teUTF8);
    benchmark::DoNotOptimize(assembled.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndAssemble)->Arg(10)->Arg(30)->Arg(500);

// Parse and assemble of Base64 payloads of 1 to 50 MB: HL7ReadAll_bench.cpp.

void BM_BatchParseAndAssemble(benchmark::State& state) {
  std::string text = Batch(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    std::string assembled = message->GetHL7MessageRawString(teUTF8);
    benchmark::DoNotOptimize(assembled.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_BatchParseAndAssemble)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// Reads every field of a parsed typical message at repeat, component and sub-component 0 (the
// first of each), through `read`.
template <typename TRead>
void ReadEveryField(benchmark::State& state, TRead read) {
  auto message = MakeRef<THL7_Message>();
  const std::string text = Corpus(static_cast<int>(state.range(0)));
  message->SetHL7MessageString(text);
  std::int64_t fields = 0;
  for (auto _ : state) {
    for (int segment = 0; segment < message->GetSegmentCount(); ++segment) {
      message->SetHL7SegmentIndex(segment);
      message->SetHL7Field(1);
      int count = message->Hl7FieldCount();
      // Field 1 of the header is the encoding characters, not a value.
      for (int field = segment == 0 ? 2 : 1; field <= count; ++field) {
        message->SetHL7Field(field);
        message->SetHL7RepeatNo(0);
        message->SetHL7Component(0);
        message->SetHL7SubComponent(0);
        read(*message);
        ++fields;
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["fields/s"] =
      benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
  state.counters["fields"] = static_cast<double>(fields) / static_cast<double>(state.iterations());
}

// Each value as a string of its own.
void BM_ReadEveryField(benchmark::State& state) {
  ReadEveryField(state, [](THL7_Message& message) {
    std::string value = message.GetHL7FieldText();
    benchmark::DoNotOptimize(value.data());
  });
}
BENCHMARK(BM_ReadEveryField)->Arg(10)->Arg(500);

// Each value as a view into the received text (decoded into a reused string where it has
// escapes).
void BM_ReadEveryFieldView(benchmark::State& state) {
  std::string scratch;
  ReadEveryField(state, [&](THL7_Message& message) {
    std::string_view value = message.HL7FieldView(scratch);
    benchmark::DoNotOptimize(value.data());
  });
}
BENCHMARK(BM_ReadEveryFieldView)->Arg(10)->Arg(500);

// Parses and then reads every field once: the first read of each segment indexes its fields, so
// this is the cost of a message that is received and read through, not read again and again.
void BM_ParseAndReadEveryFieldOnce(benchmark::State& state) {
  std::string text = Corpus(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  std::string scratch;
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    for (int segment = 0; segment < message->GetSegmentCount(); ++segment) {
      message->SetHL7SegmentIndex(segment);
      message->SetHL7Field(1);
      int count = message->Hl7FieldCount();
      for (int field = segment == 0 ? 2 : 1; field <= count; ++field) {
        message->RestorePosition({segment, field, 0, 0, 0});
        benchmark::DoNotOptimize(message->HL7FieldView(scratch).data());
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndReadEveryFieldOnce)->Arg(10)->Arg(500);

}  // namespace
}  // namespace halyard
