// The modifier chain's cost: CreateModifier and HL7Response of a custom preset of the three
// header decorators over a 3 KB result and over a 50-message batch, each beside loading the same
// text into a message container (the load the modifier makes first) in the same run. Then each
// rebuilding decorator, two in-place ones and a chain of five, beside loading the text and
// copying every segment once through WriteSegment (what a rebuilding decorator does at least).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "HL7BenchMessages.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

constexpr const char* kHeaderPreset = "Header fix-ups";
constexpr const char* kFivePreset = "Five decorators";
const char* const kBenchDecorators[] = {
    "TSelectOnlyHTMLDisplaySegmentIfPresent", "TReplaceInsecureOBXRPLinks",
    "TRemoveURIRPLinkSegment", "TSetMSH18CharsetToUnicodeUTF8", "TResequence_HTML_OBX_ToFirst",
    "TMSHVersionID"};

std::string ResultOf3KB() {
  std::mt19937 random(7);
  std::string text;
  for (int observations = 1; text.size() < 3000; ++observations) {
    random.seed(7);
    text = TypicalORU(random, observations);
  }
  return text;
}

const std::string& BenchText(int kind) {
  static const std::string result = ResultOf3KB();
  static const std::string batch = Batch(50);
  return kind == 0 ? result : batch;
}

void Label(benchmark::State& state, const std::string& text) {
  state.SetLabel(state.range(0) == 0 ? "ORU 3 KB" : "batch of 50");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The framework the factory reads its presets from, started once for the program.
TMessageModifierFactory& BenchFactory() {
  static TRef<TMessageModifierFactory> factory = [] {
    RegisterHL7();
    RegisterModifiers();
    TRef<TFakeGlobalStorage> global = MakeRef<TFakeGlobalStorage>();
    global->Set("CUSTOM_MODIFIERS", kHeaderPreset,
                "TRemoveBatchNumbers,TSetMSHIDToQuandrel,TSetMSHSendingFacilityToOBRValue");
    global->Set("CUSTOM_MODIFIERS", kFivePreset,
                "TSelectOnlyHTMLDisplaySegmentIfPresent,TReplaceInsecureOBXRPLinks,"
                "TRemoveURIRPLinkSegment,TResequence_HTML_OBX_ToFirst,TMSHVersionID");
    TTestServices services;
    services.GlobalStorage = global;
    // A log that keeps nothing, as the program's log does below its level.
    services.Log = MakeRef<TLinesLog>(llNone);
    StartTestFramework(services);
    TRef<TMessageModifierFactory> made = MakeRef<TMessageModifierFactory>();
    made->Init();
    return made;
  }();
  return *factory;
}

void BM_HeaderPresetResponse(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        factory.CreateModifier(text, kHeaderPreset, false)->HL7Response(false));
  Label(state, text);
}
BENCHMARK(BM_HeaderPresetResponse)->Arg(0)->Arg(1);

// Reference: the same text loaded into a message container.
void BM_HeaderPresetResponse_ReferenceLoad(benchmark::State& state) {
  BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    THL7ComboBase combo;
    combo.LoadFromString(text);
    benchmark::DoNotOptimize(combo.HL7Decoder().GetCount());
  }
  Label(state, text);
}
BENCHMARK(BM_HeaderPresetResponse_ReferenceLoad)->Arg(0)->Arg(1);

// range(0): the text; range(1): the decorator of kBenchDecorators.
void BM_DecoratorResponse(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  const char* decorator = kBenchDecorators[state.range(1)];
  for (auto _ : state)
    benchmark::DoNotOptimize(factory.CreateSingleDecorator(text, decorator)->HL7Response(false));
  Label(state, text);
  state.SetLabel(std::string(state.range(0) == 0 ? "ORU 3 KB " : "batch of 50 ") + decorator);
}
BENCHMARK(BM_DecoratorResponse)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5}});

void BM_FiveDecoratorChain(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(factory.CreateModifier(text, kFivePreset, false)->HL7Response(false));
  Label(state, text);
}
BENCHMARK(BM_FiveDecoratorChain)->Arg(0)->Arg(1);

// Reference: the text loaded and every segment copied once into a second container.
void BM_DecoratorResponse_ReferenceLoadAndCopy(benchmark::State& state) {
  BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    THL7ComboBase combo;
    combo.LoadFromString(text);
    THL7ComboBase copy;
    THL7MsgTranslator& source = combo.HL7Decoder();
    const std::int32_t count = source.GetCount();
    for (std::int32_t index = 0; index < count; ++index)
      copy.HL7Decoder().WriteSegment(source.GetSegmentName(index), source.GetSegment(index),
                                     false, THL7Version::hl7v2_3_1);
    benchmark::DoNotOptimize(copy.AsString());
  }
  Label(state, text);
}
BENCHMARK(BM_DecoratorResponse_ReferenceLoadAndCopy)->Arg(0)->Arg(1);

}  // namespace
}  // namespace halyard
