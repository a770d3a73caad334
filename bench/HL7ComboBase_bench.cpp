// The message container's speed: a load and read-back of a typical ORU, a 500-observation ORU
// and a 10,000-message batch, as text and as bytes in each MSH-18 encoding, beside the message
// store alone on the same bytes; file loads and saves beside a plain read and an atomic write of
// the same bytes; the reply check over batches of 1,000 to 10,000 acknowledgements; CheckAck.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

#include "HL7BenchMessages.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/RegisterHL7.h"
#include "platform/AtomicFile.h"

namespace halyard {
namespace {

// Argument 0: 0 a typical ORU (10 observations), 1 an ORU of 500, 2 a batch of 10,000 messages.
// Argument 1: the MSH-18 character set, one of kCharsets.
const char* const kCharsets[] = {"UNICODE UTF-8", "8859/1", "Windows-1252", "ASCII"};

// The seed is fixed, so equal arguments give equal text in every benchmark here and results under
// one label can be compared. The batch takes nothing from `random`, as Batch seeds its own
// generator. A kind other than 0 or 1 falls through to the batch, while `charset` indexes
// kCharsets unchecked and must be 0 to 3.
std::string Corpus(int kind, int charset) {
  std::mt19937 random(7);
  std::string text = kind == 0   ? TypicalORU(random, 10)
                     : kind == 1 ? TypicalORU(random, 500)
                                 : Batch(10000);
  // The generated text is ASCII; only the name in MSH-18 changes how its bytes are read.
  const std::string from = "|UNICODE UTF-8\r";
  // The length changes with the name: the 15 bytes of `from` become 7 for ASCII, which makes the
  // 10,000-message batch 80,000 bytes shorter.
  const std::string to = std::string("|") + kCharsets[charset] + "\r";
  // The search resumes at `at + 1` because for charset 0 `to` equals `from`: searching from `at`
  // again would find the same field forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
    text.replace(at, from.size(), to);
  return text;
}

// Call this after the timing loop, when iterations() holds the full count. Both arguments index
// arrays, so `kinds` has to keep the order of Corpus.
void Label(benchmark::State& state, const std::string& text) {
  static const char* const kinds[] = {"ORU-10", "ORU-500", "batch-10000"};
  state.SetLabel(std::string(kinds[state.range(0)]) + " " + kCharsets[state.range(1)]);
  // An iteration counts the text once, although it goes both in and out.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Registers the 12 pairs of kind and charset; the bounds must follow the lengths of `kinds` and
// kCharsets.
void Arguments(benchmark::internal::Benchmark* bench) {
  for (int kind = 0; kind < 3; ++kind)
    for (int charset = 0; charset < 4; ++charset) bench->Args({kind, charset});
}

void BM_ComboLoadFromStringAsString(benchmark::State& state) {
  RegisterHL7();
  const std::string text = Corpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  THL7ComboBase combo;
  // Registration and corpus are done by now, so only load and read-back are timed. After the first
  // iteration each load meets a combo that already holds a message.
  for (auto _ : state) {
    combo.LoadFromString(text);
    benchmark::DoNotOptimize(combo.AsString().size());
  }
  Label(state, text);
}
BENCHMARK(BM_ComboLoadFromStringAsString)->Apply(Arguments);

// Runs on the same Corpus text as the combo benchmark above, so for equal labels the difference in
// time is what the container adds.
void BM_StoreSetTextGetText(benchmark::State& state) {
  const std::string text = Corpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    benchmark::DoNotOptimize(message->GetHL7MessageString().size());
  }
  Label(state, text);
}
BENCHMARK(BM_StoreSetTextGetText)->Apply(Arguments);

void BM_ComboEncodedDataRoundTrip(benchmark::State& state) {
  RegisterHL7();
  const std::string bytes = Corpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  THL7ComboBase combo;
  for (auto _ : state) {
    combo.LoadFromHL7EncodedData(bytes);
    benchmark::DoNotOptimize(combo.AsHL7EncodedData().size());
  }
  Label(state, bytes);
}
BENCHMARK(BM_ComboEncodedDataRoundTrip)->Apply(Arguments);

void BM_StoreRawRoundTrip(benchmark::State& state) {
  const std::string bytes = Corpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    // Neither call is given anything but the bytes, so the four runs of a kind differ only in
    // their MSH-18 text.
    message->SetHL7MessageRawString(bytes, std::nullopt);
    benchmark::DoNotOptimize(message->GetHL7MessageRawString(std::nullopt).size());
  }
  Label(state, bytes);
}
BENCHMARK(BM_StoreRawRoundTrip)->Apply(Arguments);

// ---- Files: argument 0 as above, UTF-8.

std::string BenchFile(const char* name) {
  // The process id keeps two runs at the same time off each other's files. Within one process both
  // file benchmarks use the same names, which works because each removes its files before the next
  // starts.
  return "/tmp/halyard-combo-bench-" + std::to_string(::getpid()) + "-" + name;
}

void BM_ComboLoadFromFileSaveToFile(benchmark::State& state) {
  RegisterHL7();
  const std::string text = Corpus(static_cast<int>(state.range(0)), 0);
  const std::string in = BenchFile("in.hl7"), out = BenchFile("out.hl7");
  // The input has to exist before the first load, and writing it here keeps that cost out of the
  // timing.
  WriteFileAtomically(in, text);
  THL7ComboBase combo;
  for (auto _ : state) {
    combo.LoadFromFile(in);
    // The first iteration creates `out`; later ones replace an existing file.
    combo.SaveToFile(out);
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ComboLoadFromFileSaveToFile)->Arg(0)->Arg(1)->Arg(2);

void BM_ReferencePlainReadAtomicWrite(benchmark::State& state) {
  const std::string text = Corpus(static_cast<int>(state.range(0)), 0);
  const std::string in = BenchFile("in.hl7"), out = BenchFile("out.hl7");
  WriteFileAtomically(in, text);
  for (auto _ : state) {
    std::ifstream file(in, std::ios::binary);
    // The braces matter: with parentheses this line would declare a function instead of a string.
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    WriteFileAtomically(out, bytes);
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferencePlainReadAtomicWrite)->Arg(0)->Arg(1)->Arg(2);

// ---- Reply checks

std::string AckBatch(int messages) {
  std::string text =
      "FHS|^~\\&|LAB||||20240601||F1||B1\rBHS|^~\\&|LAB||||20240601\r";
  // Each message gets its own ids, C0 with X0, then C1 with X1, and each MSA carries AA, so the
  // check is timed over a batch without a single error reply.
  for (int i = 0; i < messages; ++i)
    text += "MSH|^~\\&|LAB^1.2.36.1^ISO|FAC||CLINIC|20240601||ACK|C" + std::to_string(i) +
            "|P|2.3.1\rMSA|AA|X" + std::to_string(i) + "\r";
  text += "BTS|" + std::to_string(messages) + "\rFTS|1\r";
  return text;
}

void BM_CheckForErrorsOverAReplyBatch(benchmark::State& state) {
  RegisterHL7();
  THL7ComboBase combo;
  combo.LoadFromString(AckBatch(static_cast<int>(state.range(0))));
  // The batch is parsed once, above; the loop repeats the check alone on the same loaded combo.
  for (auto _ : state) combo.CheckForErrors();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Gives the complexity fit its N; the fit needs it to relate time to batch size.
  state.SetComplexityN(state.range(0));
}
// Range adds its two ends and the powers of two between them, so the sizes are 1000, 1024, 2048,
// 4096 and 8000, then 10000 from Arg. The oN fit reports a high RMS if the time stops growing in
// line with the batch.
BENCHMARK(BM_CheckForErrorsOverAReplyBatch)
    ->RangeMultiplier(2)
    ->Range(1000, 8000)
    ->Arg(10000)
    ->Complexity(benchmark::oN);

void BM_CheckAck(benchmark::State& state) {
  RegisterHL7();
  const std::string reply =
      "MSH|^~\\&|LAB^1.2.36.1^ISO|FAC||CLINIC|20240601||ACK|C1|P|2.3.1\rMSA|AA|X1\r";
  // CheckAck takes the reply as text, so all its work on that text falls inside the timing, unlike
  // the batch check above.
  for (auto _ : state) benchmark::DoNotOptimize(THL7ComboBase::CheckAck(reply));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckAck);

}  // namespace
}  // namespace halyard
