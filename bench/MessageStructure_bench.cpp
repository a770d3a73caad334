// Matching segment lists against message structures and answering location paths: a typical
// referral through the built-in REF structure, a four-step path on the version 2.1 result
// structure read from its text, and the long lists (500 OBX, 50,000 items, the pathological
// structure) whose cost must grow in proportion to their length. The reference beside them is
// the least any matcher does: one upper-cased copy of every item. Maps: the map store validating
// a typical ORU^R01 through its translator (beside a reference loop that only collects the segment
// names), the referral structure on a typical referral through the map store, a four-step
// location path, and map validation and keyed path queries over 500 to 50,000 segments.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HL7BenchMessages.h"
#include "collections/StructureText.h"
#include "core/StringList.h"
#include "hl7/structures/HL7BuiltinStructures.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/structures/HL7Map.h"
#include "hl7/structures/HL7MapRoot.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

// ---------------------------------------------------------------------------------------------
// Grammar cases

TStringList SpacedItems(const std::string& spaced) {
  TStringList items;
  items.SetDelimiter(' ');
  items.SetStrictDelimiter(true);
  items.SetDelimitedText(spaced);
  return items;
}

const char* const kTypicalReferral =
    "MSH RF1 PRD PRD PID PD1 NK1 DG1 DG1 AL1 ORC OBR OBX OBX OBX OBX PV1 NTE ORC RXO RXR";

const char* const kOruV21 =
    "MSH\r\nMSA\r\n{ \r\n    [\r\n\t    PID\r\n        [{NTE}]\r\n        [PV1] \r\n    ]\r\n"
    "    {\r\n        [ORC]\r\n        OBR\r\n        {[NTE]}\r\n        {[OBX]\r\n"
    "            {[NTE]}\r\n        }\r\n    }\r\n} \r\n[DSC]\r\n";

void BM_ReferenceUpperCaseItems(benchmark::State& state) {
  TStringList items = SpacedItems(kTypicalReferral);
  for (auto _ : state) {
    for (const std::string& item : items) {
      std::string upper(item);
      for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      benchmark::DoNotOptimize(upper);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceUpperCaseItems);

void BM_REFParseTypicalReferral(benchmark::State& state) {
  std::unique_ptr<TRootNode> ref = BuildREFStructure();
  TStringList items = SpacedItems(kTypicalReferral);
  for (auto _ : state) {
    int index = 0;
    benchmark::DoNotOptimize(ref->ParseList(items, index, "", 0));
  }
  state.SetItemsProcessed(state.iterations());  // messages
}
BENCHMARK(BM_REFParseTypicalReferral);

void BM_GrammarFourStepSegmentIndex(benchmark::State& state) {
  std::unique_ptr<TRootNode> oru = ParseStructureText(kOruV21, "ORU_");
  TStringList items = SpacedItems("MSH MSA PID OBR OBX ORC OBR OBX OBX OBX NTE");
  int index = 0;
  oru->ParseList(items, index, "", 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(oru->HL7SegmentIndex("REPEAT1=0,REPEAT2=1,REPEAT3=2,OBX=0"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GrammarFourStepSegmentIndex);

// A referral whose history holds one OBR with state.range(0) OBX: parse, then index every OBX.
void BM_REFLongHistory(benchmark::State& state) {
  std::unique_ptr<TRootNode> ref = BuildREFStructure();
  std::string spaced = "MSH RF1 PRD PID OBR";
  for (int obx = 0; obx < state.range(0); ++obx) spaced += " OBX";
  TStringList items = SpacedItems(spaced);
  for (auto _ : state) {
    int index = 0;
    ref->ParseList(items, index, "", 0);
    for (int obx = 0; obx < state.range(0); ++obx)
      benchmark::DoNotOptimize(
          ref->HL7SegmentIndex("HISTORY=0,OBR=0,OBX=" + std::to_string(obx)));
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_REFLongHistory)->Arg(500)->Arg(5000)->Arg(50000)->Complexity(benchmark::oN);

// The version 2.1 result structure over state.range(0) results in one order.
void BM_GrammarLongList(benchmark::State& state) {
  std::unique_ptr<TRootNode> oru = ParseStructureText(kOruV21, "ORU_");
  std::string spaced = "MSH MSA PID OBR";
  for (int obx = 4; obx < state.range(0); ++obx) spaced += obx % 3 == 0 ? " NTE" : " OBX";
  TStringList items = SpacedItems(spaced);
  for (auto _ : state) {
    int index = 0;
    oru->ParseList(items, index, "", 0);
    benchmark::DoNotOptimize(index);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GrammarLongList)->Arg(5000)->Arg(50000)->Complexity(benchmark::oN);

// {[ {A} C ] A} over A x n: quadratic when each failed element is redone one item later.
void BM_GrammarPathological(benchmark::State& state) {
  std::unique_ptr<TRootNode> root = ParseStructureText("{\n    [\n        {A}\n        C\n    ]\n    A\n}", "P");
  std::string spaced = "A";
  for (int item = 1; item < state.range(0); ++item) spaced += " A";
  TStringList items = SpacedItems(spaced);
  for (auto _ : state) {
    int index = 0;
    root->ParseList(items, index, "", 0);
    benchmark::DoNotOptimize(index);
  }
  state.counters["comparisons_per_item"] =
      static_cast<double>(root->LastComparisonCount()) / static_cast<double>(state.range(0));
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GrammarPathological)->Arg(1000)->Arg(10000)->Arg(50000)->Complexity(benchmark::oN);

// ---------------------------------------------------------------------------------------------
// Map cases

// A translator over a component holding `text`.
struct TMapBenchMessage {
  explicit TMapBenchMessage(const std::string& text) {
    RegisterHL7();
    Component.SetHL7MessageString(text);
    Translator.SetMessageComponent(&Component);
    Map.AllTemplates().SetText(MessageMapResource());
  }
  THL7Message Component;
  THL7MsgTranslator Translator;
  THL7Map Map;
};

std::string TypicalORUText() {
  std::mt19937 random(7);
  return TypicalORU(random, 6);
}

std::string TypicalReferralText() {
  return "MSH|^~\\&|CLINIC|CLINIC|HALYARD|PRACTICE|20240601120000+1000||REF^I12|1|P|2.3.1\r"
         "RF1|A|GRF|MED|||20240601\r"
         "PRD|RP|DOCTOR^JOHN|1 TEST STREET^^SYDNEY^NSW^2000\r"
         "PRD|RT|SPECIALIST^ANNE|2 TEST STREET^^SYDNEY^NSW^2000\r"
         "PID|1||1234567890^^^AUSHIC^MC||CITIZEN^JANE||19800101|F\r"
         "OBR|1|||26604007^Full blood count^SCT\r"
         "OBX|1|NM|718-7^Haemoglobin^LN||140|g/L\r"
         "OBX|2|NM|777-3^Platelets^LN||250|x10*9/L\r"
         "PV1|1|O\r"
         "NTE|1||Please see\r";
}

void BM_MapReferenceCollectNames(benchmark::State& state) {
  TMapBenchMessage message(TypicalORUText());
  for (auto _ : state) {
    std::vector<std::string> names;
    const int count = message.Translator.Count();
    for (int i = 0; i < count; ++i) names.push_back(message.Translator.GetSegmentName(i));
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapReferenceCollectNames);

void BM_MapReadMessageORU(benchmark::State& state) {
  TMapBenchMessage message(TypicalORUText());
  for (auto _ : state) {
    message.Map.ReadMessage("ORU_R01", message.Translator);
    benchmark::DoNotOptimize(message.Map.MapRoot().ParsedData().Count());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapReadMessageORU);

// Results of differing shapes in turn (one to twelve observations, with and without the visit
// and order segments), so that no message finds the data tree of the one before it.
void BM_MapReadMessageORUVaried(benchmark::State& state) {
  std::mt19937 random(11);
  std::vector<std::unique_ptr<TMapBenchMessage>> messages;
  for (int observations : {1, 7, 3, 12, 2, 9, 5, 6}) {
    std::string text = TypicalORU(random, observations);
    if (observations % 3 == 0) {
      // No visit segment and no common order segment.
      for (const char* segment : {"PV1|", "ORC|"}) {
        std::size_t start = text.find(std::string("\r") + segment);
        text.erase(start, text.find('\r', start + 1) - start);
      }
    }
    messages.push_back(std::make_unique<TMapBenchMessage>(text));
  }
  // One map store reads the translators of all of them in turn.
  THL7Map& map = messages.front()->Map;
  std::size_t next = 0;
  for (auto _ : state) {
    map.ReadMessage("ORU_R01", messages[next]->Translator);
    benchmark::DoNotOptimize(map.MapRoot().ParsedData().Count());
    next = next + 1 == messages.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapReadMessageORUVaried);

void BM_MapReadMessageReferral(benchmark::State& state) {
  TMapBenchMessage message(TypicalReferralText());
  for (auto _ : state) {
    message.Map.ReadMessage("REF_I12", message.Translator);
    benchmark::DoNotOptimize(message.Map.FullParserStoppedAt());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapReadMessageReferral);

void BM_MapFourStepIndex(benchmark::State& state) {
  TMapBenchMessage message(TypicalORUText());
  message.Map.ReadMessage("ORU_R01", message.Translator);
  for (auto _ : state)
    benchmark::DoNotOptimize(message.Map.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=2"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFourStepIndex);

// MSH PID OBR and n OBX: validation against the ORU_R01 map.
std::vector<std::string> LongResult(std::int64_t observations) {
  std::vector<std::string> names{"MSH", "PID", "OBR"};
  for (std::int64_t i = 0; i < observations; ++i) names.push_back("OBX");
  return names;
}

TebMapRoot& ResultMap() {
  static TebMapRoot root;
  static bool ready = false;
  if (!ready) {
    THL7Map map;
    map.AllTemplates().SetText(MessageMapResource());
    map.SetTemplateName("ORU_R01");
    root.WriteMap("ORU_R01", map.CurrentTemplate(), false);
    ready = true;
  }
  return root;
}

void BM_MapParseLongResult(benchmark::State& state) {
  const std::vector<std::string> names = LongResult(state.range(0));
  TebMapRoot& root = ResultMap();
  for (auto _ : state) {
    root.ParseList(names);
    benchmark::DoNotOptimize(root.ParsedData().Count());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MapParseLongResult)->Arg(500)->Arg(5000)->Arg(50000)->Complexity(benchmark::oN);

// Every OBX of the message addressed in turn by its path.
void BM_MapQueryEveryObservation(benchmark::State& state) {
  const std::vector<std::string> names = LongResult(state.range(0));
  TebMapRoot& root = ResultMap();
  root.ParseList(names);
  std::vector<std::string> paths;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    paths.push_back("REPEAT1=0,REPEAT2=0,OBR=0,OBX=" + std::to_string(i));
  for (auto _ : state) {
    std::int64_t total = 0;
    for (const std::string& path : paths) total += root.HL7SegmentIndex(path);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MapQueryEveryObservation)->Arg(500)->Arg(5000)->Arg(50000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace halyard
