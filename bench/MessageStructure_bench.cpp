// Matching segment lists against message structures and answering location paths: a typical
// referral through the built-in REF structure, a four-step path on the version 2.1 result
// structure read from its text, and the long lists (500 OBX, 50,000 items, the pathological
// structure) whose cost must grow in proportion to their length. The reference beside them is
// the least any matcher does: one upper-cased copy of every item.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "collections/StructureText.h"
#include "core/StringList.h"
#include "hl7/HL7BuiltinStructures.h"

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

}  // namespace
}  // namespace halyard
