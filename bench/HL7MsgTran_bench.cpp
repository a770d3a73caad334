// The translator over generated FHS/BHS batches of 1,000 to 10,000 messages: selecting each
// message in turn and reading its segments, extracting every message alone, and fetching every
// segment of a 500-observation message through the pools; beside them a reference loop that
// counts the CR and '|' bytes of the same batch with memchr.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "HL7BenchMessages.h"
#include "HL7BenchTranslator.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

// A translator over a component holding `text`.
struct TTranslatedText {
  explicit TTranslatedText(const std::string& text) {
    RegisterHL7();
    Component.SetHL7MessageString(text);
    Translator.SetMessageComponent(&Component);
  }
  THL7Message Component;
  THL7MsgTranslator Translator;
};

void BM_ReferenceBatchCRAndPipe(benchmark::State& state) {
  const std::string text = Batch(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(CountCRAndPipe(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceBatchCRAndPipe)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Each message selected in turn and each of its segments fetched and its field 3 read.
void BM_SelectEachMessageAndReadSegments(benchmark::State& state) {
  const std::string text = Batch(static_cast<int>(state.range(0)));
  TTranslatedText translated(text);
  THL7MsgTranslator& translator = translated.Translator;
  translator.SetIndividualMessages(true);
  for (auto _ : state) benchmark::DoNotOptimize(SelectEachMessageAndReadSegments(translator));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SelectEachMessageAndReadSegments)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_ExtractEveryMessage(benchmark::State& state) {
  const std::string text = Batch(static_cast<int>(state.range(0)));
  TTranslatedText translated(text);
  THL7MsgTranslator& translator = translated.Translator;
  for (auto _ : state) {
    std::size_t total = 0;
    const int messages = translator.MessageCount();
    for (int m = 0; m < messages; ++m) total += translator.ExtractSingleMessage(m).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ExtractEveryMessage)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every position of one message of 500 observations, each object released before the next.
void BM_GetSegmentOfEveryPosition(benchmark::State& state) {
  std::mt19937 random(5);
  TTranslatedText translated(TypicalORU(random, 500));
  THL7MsgTranslator& translator = translated.Translator;
  for (auto _ : state) {
    const int count = translator.Count();
    for (int s = 0; s < count; ++s) benchmark::DoNotOptimize(translator.GetSegment(s).get());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * translator.Count()));
}
BENCHMARK(BM_GetSegmentOfEveryPosition);

}  // namespace
}  // namespace halyard
