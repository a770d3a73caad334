// Freeing while memory is short, for every tree the program builds: each value is built with
// every allocation failing from the k-th on, for every k, and what was built freed while memory
// is still short, in a child process (AllocationSweep.h's SweepFreeing); freeing the whole value asks
// for no memory at all. The HL7 map of a drug reply and of a received message, a structure
// text's tree with its parse, an archetype, an XML document (light and through the DOM), a
// compiled rule and the record read from an ORU.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "XML/XMLLite.h"
#include "XML/XMLLiteParser.h"
#include "XML/ebDOMLiteIntf.h"
#include "XML/ebDOMObjects.h"
#include "allocation_failure/AllocationSweep.h"
#include "allocation_failure/FailingArchetype.h"
#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLParse.h"
#include "collections/InterfaceMap.h"
#include "collections/StructureText.h"
#include "collections/ebContainerStorage.h"
#include "collections/ebParsetree.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "gello/ebGellov2Parser.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "html/pages/UORXHTMLPage.h"
#include "medication/dmMimsIntf.h"
#include "support/alloc/FailingAllocations.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/vmr_hl7_fixture.h"

namespace halyard::HL7_v2_VMR_V1::freeing_test {
namespace {

using namespace alloctest;
using halyard::HL7_v2_VMR_V1::test::VmrHL7Test;

// An ORU of two patients' orders, results and notes: a map tree of some depth and width.
std::string ReceivedResults() {
  std::string er7 = "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|F1|P|2.3\r";
  for (int patient = 1; patient <= 2; ++patient) {
    er7 += "PID|" + std::to_string(patient) + "||PT200" + std::to_string(patient) +
           "^^^HALYARD^MR||Other^Olive||19700101|F\rNTE|1||patient note\r";
    for (int order = 1; order <= 3; ++order) {
      er7 += "OBR|" + std::to_string(order) + "||F" + std::to_string(order) + "^LAB|PANEL^Panel^L\r";
      for (int result = 1; result <= 5; ++result)
        er7 += "OBX|" + std::to_string(result) + "|NM|C" + std::to_string(result) +
               "^Result^L||6.1|mmol/L|||||F\rNTE|1||result note\r";
    }
  }
  return er7;
}

// A drug reply of one product with its forms, packs and generics: the map the reply reader
// builds of its RDT rows.
std::string DrugReply() {
  std::string reply =
      "MSH|^~\\&|DRUGS|FAKE||CLIENT|20240601||TBR^R08|R1|P|2.3.1\rMSA|AA|Q1\rQAK|T1|OK\r"
      "RDT|MIMS|20991231|20240101|June 2024|V1\r";
  reply += "RDT|PRODDAT|12345|Testol\r";
  for (int form = 1; form <= 2; ++form) {
    reply += "RDT|FORMDAT|12345|" + std::to_string(form) + "|Tablet\rRDT|GENDAT|G1|testogen\r";
    for (int pack = 0; pack < 10; ++pack)
      reply += "RDT|PACKDAT|12345|" + std::to_string(form) + "|pack " + std::to_string(pack) +
               "\rRDT|INDDAT|12345|indication\r";
  }
  return reply + "RDT|DR|12345|Testol\r";
}

struct THeldMap {
  std::unique_ptr<THL7ComboBase> Message = std::make_unique<THL7ComboBase>();
  std::unique_ptr<THL7Map> Map = std::make_unique<THL7Map>();
};

constexpr const char* kStructure =
    "MSH\n{\n    PID\n        [PD1]\n        {[NTE]}\n    [PV1]\n        [PV2]\n    {\n"
    "        [ORC]\n        OBR\n            {[NTE]}\n            {[OBX]}\n"
    "                {[NTE]}\n        {[CTI]}\n    }\n}\n[DSC]\n";

std::string XMLText() {
  std::string text = "<?xml version=\"1.0\"?>\n<report kind=\"results\">";
  for (int section = 0; section < 6; ++section) {
    text += "<section n=\"" + std::to_string(section) + "\"><title>Results</title>";
    for (int row = 0; row < 6; ++row) text += "<row><cell>6.1</cell><cell unit=\"mmol/L\">value &amp; unit</cell></row>";
    text += "</section>";
  }
  return text + "<!-- end --></report>\n";
}

class FailingFreeing : public VmrHL7Test {
 protected:
  void SetUp() override {
    VmrHL7Test::SetUp();
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  }
};

TEST_F(FailingFreeing, EveryTreeIsFreedWholeWhileMemoryIsShort) {
  RegisterXMLLiteParser();
  OCLRegistry().BuildDependencies();
  OCLRegistry().BuildHashes();
  TStringList templates;
  templates.SetText(MessageMapResource());
  const std::string received = ReceivedResults();
  const std::string reply = DrugReply();
  const std::string xml = XMLText();
  const std::string oru = received;
  // Each road's value, and what it reads as once built with nothing failing.
  const struct {
    const char* road;
    TMaker make;
    std::function<std::string(void*)> reads;
    std::string expected;
  } roads[] = {
      {"the HL7 map of a drug reply", [&] { return Held(CreateMimsAccess(reply)); },
       [](void* value) {
         TRef<IMIMS_ABBREV_DRUG> drug = (*static_cast<TRef<IMIMS_ACCESS>*>(value))->GetMIMS_ABBREV_DRUG();
         return std::to_string(drug->GetPRODDAT_Count()) + " " + std::to_string(drug->GetFORMDAT_Count()) + " " +
                std::to_string(drug->GetPACKDAT_Count());
       },
       "1 2 10"},
      {"the HL7 map of a received message",
       [&] {
         auto held = std::make_shared<THeldMap>();
         held->Map->SetAllTemplates(templates);
         held->Message->HL7Message().SetHL7MessageString(received);
         held->Map->ReadMessage("ORU_R01_v2.3", held->Message->HL7Decoder());
         return std::shared_ptr<void>(held);
       },
       [](void* value) {
         THL7Map& map = *static_cast<THeldMap*>(value)->Map;
         return std::to_string(map.HL7SegmentCount("REPEAT1")) + " " +
                std::to_string(map.HL7SegmentIndex("REPEAT1=1,REPEAT2=2,OBR=0,OBX=4,NTE=0"));
       },
       "2 70"},
      {"a structure text's tree and its parse",
       [&] {
         std::shared_ptr<TRootNode> root = ParseStructureText(kStructure, "ORU_R01");
         TStringList items;
         items.SetCommaText("MSH,PID,NTE,PV1,OBR,OBX,NTE,OBX,PID,OBR,OBX");
         int index = 0;
         root->ParseList(items, index, "", 0);
         return std::shared_ptr<void>(root);
       },
       [](void* value) {
         const TRootNode& root = *static_cast<TRootNode*>(value);
         return std::to_string(root.HL7SegmentCount("REPEAT1")) + " " +
                std::to_string(root.HL7SegmentIndex("REPEAT1=1,REPEAT2=0,OBR=0,OBX=0"));
       },
       "2 10"},
      {"an archetype", [&] { return Held(adl::ParseADL12(kFailingArchetype)); },
       [](void* value) { return (*static_cast<TRef<adl::IArchetype>*>(value))->ArchetypeID(); },
       "openEHR-EHR-CLUSTER.dosing_schedule.v1"},
      {"a light XML document",
       [&] {
         auto doc = std::make_shared<TXMLDoc>();
         doc->ReadFromString(xml);
         return std::shared_ptr<void>(doc);
       },
       [](void* value) { return std::to_string(static_cast<TXMLDoc*>(value)->Root()->NodeCount()); }, "6"},
      {"an XML document through the DOM, with an element made and not placed",
       [&] {
         TRef<IebDOM> dom = MakeRef<TebDOM>();
         dom->SetasString(xml);
         TRef<IebDocument> document = dom->GetDocument();
         TRef<IebElement> loose = document->createElement("loose");
         loose->appendChild(TRef<IebNode>(document->createElement("inner").get()));
         loose->appendChild(TRef<IebNode>(document->createTextNode("text").get()));
         return Held(std::make_pair(dom, loose));
       },
       [](void* value) {
         const std::string text =
             static_cast<std::pair<TRef<IebDOM>, TRef<IebElement>>*>(value)->first->GetasString();
         int cells = 0;
         for (std::size_t at = text.find("<cell"); at != std::string::npos; at = text.find("<cell", at + 1)) ++cells;
         return std::to_string(cells);
       },
       "72"},
      {"a DOM element let go while a node object still points into it",
       [&] {
         TRef<IebDOM> dom = MakeRef<TebDOM>();
         dom->SetasString(xml);
         TRef<IebDocument> document = dom->GetDocument();
         TRef<IebNode> inner;
         {
           TRef<IebElement> loose = document->createElement("loose");
           inner = loose->appendChild(TRef<IebNode>(document->createElement("inner").get()));
         }
         return Held(std::make_pair(dom, inner));
       },
       [](void* value) { return static_cast<std::pair<TRef<IebDOM>, TRef<IebNode>>*>(value)->second->GetnodeName(); },
       "inner"},
      {"a compiled rule",
       [&] {
         TRef<IGellov2Parser> parser = CreateGelloParser();
         parser->CompileGello("imports iso_21090_datatypes\nimports HL7_v2_VMR_V1\ncontext SinglePatient\n"
                              "observations->select(o | o.observationCode.code = 'C3')->collect(o | o.value)",
                              nullptr);
         return Held(parser);
       },
       [](void* value) { return (*static_cast<TRef<IGellov2Parser>*>(value))->GetResultClass()->GetName(); },
       "Sequence(Any)"},
      {"the ORU record",
       [&] {
         TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(oru);
         record->Getobservations();  // its first load
         return Held(record);
       },
       [](void* value) {
         return std::to_string((*static_cast<TRef<ISinglePatient>*>(value))->Getobservations()->GetCount());
       },
       "36"},
  };
  for (const auto& [road, make, reads, expected] : roads) {
    SCOPED_TRACE(road);
    std::string built;
    try {
      built = reads(make().get());
    } catch (const std::exception& error) {
      built = std::string("raised: ") + error.what();
    }
    ASSERT_EQ(built, expected);
    const TFreeingSweep sweep = SweepFreeing(road, make);
    EXPECT_EQ(sweep.Failure, "");
    std::printf("%s: %llu allocations, %llu runs\n", road, static_cast<unsigned long long>(sweep.Allocations),
                static_cast<unsigned long long>(sweep.Runs));
  }
}

// A map reading messages of many shapes, each reading with any one of its allocations failing:
// the next reading of the same message answers as a fresh map's, past the trees the map keeps
// for shapes it has seen (more shapes than it keeps, so the oldest tree is emptied for reuse).
TEST_F(FailingFreeing, AMapWhoseReadingFailsReadsTheNextMessageWhole) {
  TStringList templates;
  templates.SetText(MessageMapResource());
  auto text = [](int results) {
    std::string er7 = "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|F1|P|2.3\rPID|1\rOBR|1\r";
    for (int result = 0; result <= results; ++result) er7 += "OBX|" + std::to_string(result + 1) + "\r";
    return er7;
  };
  auto answers = [](THL7Map& map, int results) {
    return std::to_string(map.HL7SegmentCount("REPEAT1")) + " " +
           std::to_string(map.HL7SegmentCount("REPEAT1=0,REPEAT2=0,OBR")) + " " +
           std::to_string(map.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=" + std::to_string(results)));
  };
  THL7Map map;
  map.SetAllTemplates(templates);
  THL7ComboBase message;
  for (int shape = 0; shape < 24; ++shape) {
    const std::string er7 = text(shape);
    std::string expected;
    {
      THL7Map fresh;
      fresh.SetAllTemplates(templates);
      THL7ComboBase alone;
      alone.HL7Message().SetHL7MessageString(er7);
      fresh.ReadMessage("ORU_R01_v2.3", alone.HL7Decoder());
      expected = answers(fresh, shape);
    }
    ASSERT_EQ(expected, "1 1 " + std::to_string(shape + 3));
    message.HL7Message().SetHL7MessageString(er7);
    // What a reading asks for depends on the trees the map kept from the readings before it.
    TRoad road;
    road.Name = "reading shape " + std::to_string(shape);
    road.Run = [&](void (*arm)(std::uint64_t), std::uint64_t k) {
      const std::string ended =
          Failing([&] { map.ReadMessage("ORU_R01_v2.3", message.HL7Decoder()); }, arm, k);
      map.ReadMessage("ORU_R01_v2.3", message.HL7Decoder());
      EXPECT_EQ(answers(map, shape), expected);
      return ended.empty() ? std::string("whole") : ended;
    };
    Sweep(road);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::freeing_test

namespace halyard::freeing_test {
namespace {

using namespace alloctest;

// The tree under `node` as text: each node's name, its tag and its children in braces.
std::string Shape(const TebParseNode& node) {
  std::string text = node.NodeName() + "@" + std::to_string(node.Tag());
  if (node.Count() == 0) return text;
  text += "{";
  for (int index = 0; index < node.Count(); ++index)
    text += (index ? " " : "") + (node.ChildAt(index) ? Shape(*node.ChildAt(index)) : std::string("-"));
  return text + "}";
}

// A tree emptied into a pool with any one of its allocations failing is emptied whole or left
// whole: never half emptied for the next message. The tree hangs under a holder, whose note of
// its name is the one allocation; a pool with a limit frees the rest in turn.
TEST(FailingClearInto, ATreeIsEmptiedWholeOrLeftWhole) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  struct TTree {
    TebParseNode Holder{nullptr, "HOLDER"};
    TebParseNode* Tree = nullptr;
    TParseNodePool Pool;
    std::string Before;
    TTree() {
      Tree = Holder.AddChild(std::make_unique<TebParseNode>(&Holder, "REPEAT1"));
      Tree->SetTag(3);
      for (int group = 0; group < 4; ++group) {
        TebParseNode* obr = Tree->AddChild(std::make_unique<TebParseNode>(Tree, "OBR"));
        obr->SetTag(group);
        for (int result = 0; result < 3; ++result)
          obr->AddChild(std::make_unique<TebParseNode>(obr, "OBX"))->SetTag(10 * group + result);
      }
      Before = Shape(*Tree);
      Pool.Put(std::make_unique<TebParseNode>(nullptr, "KEPT"));
    }
  };
  for (const std::size_t limit : {std::size_t{100}, std::size_t{5}}) {
    const std::string road = "emptying a tree into a pool of limit " + std::to_string(limit);
    auto emptiedWhole = [&](TTree& tree) {
      EXPECT_EQ(Shape(*tree.Tree), "@-1");
      EXPECT_EQ(tree.Pool.size(), 1 + std::min<std::size_t>(limit - 1, 16));  // KEPT and the 16 below
      EXPECT_EQ(tree.Holder.ChildName(0), "REPEAT1");
    };
    std::uint64_t allocations = 0;
    {
      TTree counted;
      allocations = AllocationsOf([&] { counted.Tree->ClearInto(counted.Pool, limit); });
      emptiedWhole(counted);
    }
    Sweep(road, allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
      TTree tree;
      const std::string thrown = Failing([&] { tree.Tree->ClearInto(tree.Pool, limit); }, arm, k);
      if (thrown.empty()) {
        emptiedWhole(tree);
        return std::string("emptied whole");
      }
      EXPECT_EQ(thrown, "out of memory");
      EXPECT_EQ(Shape(*tree.Tree), tree.Before);
      EXPECT_EQ(tree.Pool.size(), 1u);
      return std::string("left whole");
    });
    if (HasFailure()) return;
  }
}

// The streams a failed rendering collected are freed with every allocation failing, each once
// though it stands for several lines, and the list is left empty.
TEST(FailingRenderedImages, AFailedRenderingsStreamsAreFreedWithoutMemory) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  struct TCountedStream : TMemoryStream {
    explicit TCountedStream(int& freed) : Freed(freed) {}
    ~TCountedStream() override { ++Freed; }
    int& Freed;
  };
  int freed = 0;
  TStringList rendered;
  auto* shared = new TCountedStream(freed);
  rendered.AddObject("image1.png", shared);
  rendered.AddObject("image2.png", new TCountedStream(freed));
  rendered.AddObject("image1-again.png", shared);
  rendered.AddObject("no-image.png", nullptr);
  {
    TArmed armed;
    FailFrom(1);
    FreeRenderedImages(rendered);
    EXPECT_EQ(Allocations(), 0u);
  }
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(rendered.Count(), 0);
}

// The storage containers and the interface map that own their items free each item once, and
// through the sweep, with nothing asked of the allocator.
TEST(FailingContainers, OwnedItemsAreFreedWithoutMemory) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  struct TCounted : TebInterfacedObject {
    explicit TCounted(int& freed) : Freed(freed) {}
    ~TCounted() override { ++Freed; }
    int& Freed;
  };
  constexpr int kItems = 100;
  const struct {
    const char* Name;
    std::function<std::shared_ptr<void>(int& freed)> Make;
  } containers[] = {
      {"a double-ended list",
       [](int& freed) {
         auto list = std::make_shared<TDList>(true);
         list->SetDisposeData([&freed](void* data) { delete static_cast<int*>(data), ++freed; });
         for (int item = 0; item < kItems; ++item) list->InsertBefore(list->SetAfterLast(), new int(item));
         return std::shared_ptr<void>(list);
       }},
      {"a queue",
       [](int& freed) {
         auto queue = std::make_shared<TDeque>(true);
         queue->SetDisposeData([&freed](void* data) { delete static_cast<int*>(data), ++freed; });
         for (int item = 0; item < kItems; ++item) queue->Append(new int(item));
         return std::shared_ptr<void>(queue);
       }},
      {"an interface map",
       [](int& freed) {
         auto map = std::make_shared<TInterfaceMap>();
         for (int item = 0; item < kItems; ++item) map->Put(item, TRef<IInterface>(MakeRef<TCounted>(freed).get()));
         return std::shared_ptr<void>(map);
       }},
  };
  for (const auto& c : containers) {
    SCOPED_TRACE(c.Name);
    int freed = 0;
    c.Make(freed).reset();
    EXPECT_EQ(freed, kItems);
    int swept = 0;
    EXPECT_EQ(SweepFreeing(c.Name, [&] { return c.Make(swept); }).Failure, "");
  }
}

}  // namespace
}  // namespace halyard::freeing_test
