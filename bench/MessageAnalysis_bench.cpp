// The message analyser on a typical pathology ORU of 12 observations: SingleMessageType with
// nothing excluded on a loaded message (every tester runs), and MessageContains from the text
// (load included); beside them the memchr reference over the same text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "HL7BenchMessages.h"
#include "hl7/HL7ComboBase.h"
#include "hl7/HL7DecoderComponent.h"
#include "hl7/HL7MessageAnalysis.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

constexpr int kAnalysedObservations = 12;

std::string AnalysedORU() {
  std::mt19937 random(5);
  return TypicalORU(random, kAnalysedObservations);
}

void BM_ReferenceAnalysedORUCRAndPipe(benchmark::State& state) {
  const std::string text = AnalysedORU();
  for (auto _ : state) benchmark::DoNotOptimize(CountCRAndPipe(text));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceAnalysedORUCRAndPipe);

void BM_SingleMessageTypeNothingExcluded(benchmark::State& state) {
  RegisterHL7();
  THL7ComboBase combo;
  combo.HL7Message().SetHL7MessageString(AnalysedORU());
  TRef<IHL7MessageAnalyser> analyser = CreateMessageAnalyser();
  for (auto _ : state)
    benchmark::DoNotOptimize(analyser->SingleMessageType(combo.HL7Decoder(), {}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleMessageTypeNothingExcluded);

void BM_MessageContainsFromText(benchmark::State& state) {
  RegisterHL7();
  const std::string text = AnalysedORU();
  TRef<IHL7MessageAnalyser> analyser = CreateMessageAnalyser();
  const THL7ResultTypes wanted = {THL7ResultType::rtImage, THL7ResultType::rtSignature,
                                  THL7ResultType::rtFile, THL7ResultType::rtCommand};
  for (auto _ : state) benchmark::DoNotOptimize(analyser->MessageContains(text, wanted));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageContainsFromText);

}  // namespace
}  // namespace halyard
