// The message analyser on a typical pathology ORU of 12 observations: SingleMessageType with
// nothing excluded on a loaded message (every tester runs), and MessageContains from the text
// (load included); beside them the memchr reference over the same text.
//
// SNOMED CT coding-system names: every segment of an ORU with 50 to 5,000 coded OBX converted to
// the short form and back, beside a reference walk that fetches the same segments and reads the
// coding-system names it would convert.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "HL7BenchMessages.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/structures/HL7MessageAnalysis.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7SnomedCodingSystem.h"
#include "hl7/IOBXGen.h"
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

// A typical ORU header followed by `observations` OBX of type CE coded in SNOMED CT.
std::string SnomedORU(int observations) {
  std::mt19937 random(11);
  std::string text = TypicalORU(random, 0);
  for (int i = 0; i < observations; ++i)
    text += "OBX|" + std::to_string(i + 1) +
            "|CE|363698007^Finding site^SNOMED-CT||44054006^Diabetes^SNOMED-CT^E11^Type 2 "
            "diabetes^SNOMED-CT||||||F\r";
  return text;
}

struct TSnomedMessage {
  explicit TSnomedMessage(int observations) {
    RegisterHL7();
    Component.SetHL7MessageString(SnomedORU(observations));
    Translator.SetMessageComponent(&Component);
  }
  THL7Message Component;
  THL7MsgTranslator Translator;
};

// The reference: each segment fetched and, for an OBX, the coding-system names read that the
// conversion compares.
void BM_ReferenceReadOBXCodingSystems(benchmark::State& state) {
  TSnomedMessage message(static_cast<int>(state.range(0)));
  THL7MsgTranslator& translator = message.Translator;
  for (auto _ : state) {
    std::size_t total = 0;
    const std::int32_t count = translator.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      TRef<IInterface> segment = translator.GetSegment(index);
      if (translator.GetSegmentName(index) != "OBX") continue;
      TRef<IOBX> obx = Supports<IOBX>(segment);
      TRef<IHL7CE> value = Supports<IHL7CE>(obx->GetObservation_Value(0));
      TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
      total += value->GetNameOfCodingSystem().size() +
               value->GetNameOfAlternateCodingSystem().size() +
               identifier->GetNameOfCodingSystem().size() +
               identifier->GetNameOfAlternateCodingSystem().size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReferenceReadOBXCodingSystems)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One iteration converts the whole message to "SCT" and back to "SNOMED-CT": items are OBX
// converted once.
void BM_ConvertMessageSnomedCodingSystems(benchmark::State& state) {
  TSnomedMessage message(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ConvertMessageSnomedCodingSystems(message.Translator, true);
    ConvertMessageSnomedCodingSystems(message.Translator, false);
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConvertMessageSnomedCodingSystems)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace halyard
