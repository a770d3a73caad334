// The map store: choosing a template for a message name, validating messages held by a
// translator, and answering location paths.
#include "hl7/structures/HL7Map.h"

#include <gtest/gtest.h>

#include "hl7/HL7MapFixtures.h"
#include "hl7/HL7RegistrarFake.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7CustomHandlerIntf.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/RegisterHL7.h"
#include "core/StrCase.h"
#include "core/ebCommon.h"
#include "core/ebLogIntf.h"
#include "support/LinesLog.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// ---------------------------------------------------------------------------------------------
// A custom handler list that knows one handler

class TFakeHandler : public TebInterfacedObject, public ICustomHandler {
 public:
  std::string InputMessageType() override { return "ZQQ"; }
  std::string InputTriggerEvent() override { return "Z99"; }
  std::string Map() override { return "MSH,ZQQ,\"    NTE\""; }
  std::string OutputFolder() override { return ""; }
  std::string OutputMessageType() override { return ""; }
  std::string OutputTriggerEvent() override { return ""; }
};

class TFakeHandlerList : public TebInterfacedObject, public ICustomhandlerList {
 public:
  bool HaveHandlerForMessage(const std::string& messageType, const std::string& triggerEvent,
                             TRef<ICustomHandler>& handler) override {
    Asked.push_back(messageType + "|" + triggerEvent);
    handler = SameText(messageType + "_" + triggerEvent, "ZQQ_Z99")
                  ? TRef<ICustomHandler>(MakeRef<TFakeHandler>())
                  : nullptr;
    return handler != nullptr;
  }
  static inline std::vector<std::string> Asked;
};

void RegisterFakeHandlers() {
  RegisterCreatableObject<TFakeHandlerList>("TFakeHandlerList");
  Registrar().RegisterObject(kCustomhandlerListName, "TFakeHandlerList", "ANY",
                             TBaseClass::bcebObject);
}

class HL7MapTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  void Library(const std::vector<std::string>& lines) { Map.SetAllTemplates(Lines(lines)); }
  // A message of the named segments, each with one field holding its position.
  THL7MsgTranslator& Message(const std::string& segments) {
    std::string text;
    int position = 0;
    for (const std::string& name : Words(segments)) {
      text += name == "MSH" ? "MSH|^~\\&|" + std::to_string(position) : name + "|" + std::to_string(position);
      text += "\r";
      ++position;
    }
    Container.HL7Message().SetHL7MessageString(text);
    return Container.HL7Decoder();
  }
  std::string CurrentMap() { return MapNotation(*Map.MapRoot().MapRoot()); }

  THL7Map Map;
  THL7ComboBase Container;
};

TEST_F(HL7MapTest, ChoosesTheTemplateForAMessageName) {
  RegisterFakeHandlers();
  Library({"$$$ORU_R01", "MSH", "PID", "$$$ACK_", "MSH", "MSA", "$$$ORU_R01_v2.5", "MSH", "OBR"});
  Map.TemplateMaps().Add("ORU_RO1=ORU_R01");
  Map.TemplateMaps().Add("XYZ_Q01=ACK_");
  struct Case {
    const char* Name;
    const char* Map;  // or the error's message
  };
  const Case cases[] = {
      {"ORU_R01", "MSH; PID"},
      {"oru_r01", "MSH; PID"},
      {"ORU_R01_v2.5", "MSH; OBR"},          // the whole name first
      {"ORU_R01_v2.3.1", "MSH; PID"},        // then without the version
      {"ACK_A01_v2.4", "MSH; MSA"},          // then the message type alone
      {"ORU_RO1", "MSH; PID"},               // then the alias of the name
      {"XYZ_Q01_v2.3", "MSH; MSA"},          // then the alias of the name without its version
      {"ZQQ_Z99", "MSH; ZQQ (NTE)"},         // then a custom handler's map
      {"ORU_Z99_v2.3", "No Message map defined for \"ORU_Z99_v2.3\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      Map.SetTemplateName(c.Name);
      EXPECT_EQ(CurrentMap(), c.Map);
      EXPECT_EQ(Map.TemplateName(), c.Name);
      EXPECT_FALSE(Map.UseFullParser());
    } catch (const EHL7MapException& e) {
      EXPECT_EQ(e.Message(), c.Map);
    }
  }
  // The handler list was asked with the message type and the rest of the name.
  EXPECT_EQ(TFakeHandlerList::Asked, (std::vector<std::string>{"ZQQ|Z99", "ORU|Z99_v2.3"}));
}

TEST_F(HL7MapTest, RaisesWithoutTemplateAndWithoutHandlers) {
  Library({"$$$ORU_R01", "MSH"});
  Map.SetTemplateName("ORU_R01");
  ExpectRaises<EHL7MapException>([&] { Map.SetTemplateName("ORU_Z99_v2.3"); },
                                 "No Message map defined for \"ORU_Z99_v2.3\"");
  // A failed selection keeps the previous name.
  EXPECT_EQ(Map.TemplateName(), "ORU_R01");
  EXPECT_FALSE(Map.UseFullParser());
}

TEST_F(HL7MapTest, SkipsCommentsAndStopsAtTheNextHeader) {
  Library({"// the result template", "$$$ORU_R01", "MSH", "", "   ", "; MSH", "  # note",
           "  // note", "PID", "/ PV1", "$$$ACK_", "MSH", "MSA"});
  Map.SetTemplateName("ORU_R01");
  EXPECT_EQ(Map.CurrentTemplate().CommaText(), "MSH,PID");
  EXPECT_EQ(CurrentMap(), "MSH; PID");
}

TEST_F(HL7MapTest, BuildsEachMapOnce) {
  Library({"$$$ACK_", "MSH", "MSA"});
  Map.SetTemplateName("ACK_");
  TebMapNode* first = Map.MapRoot().MapRoot();
  Map.AllTemplates().Clear();
  Map.SetTemplateName("ACK_");
  EXPECT_EQ(Map.MapRoot().MapRoot(), first);
  EXPECT_EQ(CurrentMap(), "MSH; MSA");
}

TEST_F(HL7MapTest, AnEmptyNameSelectsNothing) {
  Library({"$$$ACK_", "MSH", "MSA"});
  Map.SetTemplateName("ACK_");
  Map.SetTemplateName("");
  EXPECT_EQ(Map.TemplateName(), "");
  EXPECT_EQ(Map.CurrentTemplate().Count(), 0);
  EXPECT_FALSE(Map.UseFullParser());
}

TEST_F(HL7MapTest, CurrentTemplateIsOnlyAView) {
  ExpectRaises<EHL7MapException>([&] { Map.SetCurrentTemplate(Lines({"MSH"})); },
                                 "Can not set them via this - only view them");
}

TEST_F(HL7MapTest, ValidatesTheTranslatorsMessage) {
  Library({"$$$ORU_R01"});
  for (const std::string& line : kORU_R01Template) Map.AllTemplates().Add(line);
  Map.ReadMessage("ORU_R01_v2.3", Message("MSH PID OBR OBX ORC OBR OBX OBX"));
  EXPECT_EQ(Map.HL7SegmentIndex("REPEAT1=0,REPEAT2=1,OBR"), 5);
  EXPECT_EQ(Map.HL7SegmentIndex("REPEAT1=0,REPEAT2=1,OBR=0,OBX=1"), 7);
  EXPECT_EQ(Map.HL7SegmentCount("REPEAT1=0,REPEAT2=1,OBR,OBX"), 2);
  EXPECT_EQ(Map.HL7SegmentCount("REPEAT1=0,REPEAT2"), 2);
  EXPECT_EQ(Map.FullParserStoppedAt(), -1);
  // A message that does not fit raises the map's error.
  ExpectRaises<EHL7MessageRuleException>(
      [&] { Map.ReadMessage("ORU_R01", Message("MSH PID PV1 ZZZ")); },
      "Invalid Segment: ZZZ Expecting: REPEAT2");
  Container.Clear();
  ExpectRaises<EHL7MessageRuleException>(
      [&] { Map.ReadMessage("ORU_R01", Container.HL7Decoder()); }, "Nothing to validate");
}

// A translator that answers GetSegmentName its own way: a local "ZOB" stands for OBX.
class TRenamingTranslator : public THL7MsgTranslator {
 public:
  std::string GetSegmentName(std::int32_t index) override {
    std::string name = THL7MsgTranslator::GetSegmentName(index);
    return name == "ZOB" ? "OBX" : name;
  }
};

TEST_F(HL7MapTest, AsksATranslatorThatNamesSegmentsItsOwnWay) {
  Library({"$$$ORU_R01"});
  for (const std::string& line : kORU_R01Template) Map.AllTemplates().Add(line);
  Message("MSH PID OBR ZOB ZOB");
  TRenamingTranslator translator;
  translator.SetMessageComponent(&Container.HL7Message());
  Map.ReadMessage("ORU_R01", translator);
  EXPECT_EQ(Map.HL7SegmentCount("REPEAT1=0,REPEAT2=0,OBR,OBX"), 2);
  EXPECT_EQ(Map.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=1"), 4);
}

TEST_F(HL7MapTest, ValidatesTableRowsByTheirFirstColumn) {
  Library({"$$$SPQ_Z22", "MSH", "SPR", "{[PRODDAT]}", "{[FORMDAT]}", "{[PACKDAT]}"});
  THL7MsgTranslator& translator = Message("MSH SPR");
  Container.HL7Message().SetHL7MessageString(
      "MSH|^~\\&|A\rSPR|1\rRDT|PRODDAT|Panadol\rRDT|PRODDAT|Nurofen\rRDT|FORMDAT|tablet\r"
      "RDT|PACKDAT|20\r");
  Map.ReadRDTMessage("SPQ_Z22", translator);
  EXPECT_EQ(Map.HL7SegmentCount("PRODDAT"), 2);
  EXPECT_EQ(Map.HL7SegmentIndex("PACKDAT"), 5);
  // Read by segment name, the rows do not fit.
  ExpectRaises<EHL7MesMapException>([&] { Map.ReadMessage("SPQ_Z22", translator); },
                                    "Invalid Segment: RDT at index 2");
}

// ---------------------------------------------------------------------------------------------
// Names served by grammar structures

TEST_F(HL7MapTest, ServesReferralsWithTheBuiltInStructure) {
  Library({"$$$REF_I12"});
  Map.ReadMessage("REF_I12_v2.3", Message("MSH RF1 PRD PRD PID OBR OBX OBX OBR OBX"));
  EXPECT_TRUE(Map.UseFullParser());
  EXPECT_EQ(Map.FullParserStoppedAt(), -1);
  // With a structure, NAME=k counts the occurrences of a repeated segment and the iterations of
  // a group; a segment that is not repeated is always NAME=0.
  struct Case {
    const char* Position;
    std::int32_t Index;
    std::int32_t Count;
  };
  const Case cases[] = {
      {"PRD=1", 3, 0},
      {"PRD", 2, 2},
      {"PID", 4, 1},
      {"HISTORY=0,OBR", 5, 1},
      {"HISTORY=1,OBR=0,OBX=0", 9, 0},  // a count takes its last item literally
      {"HISTORY=0,OBR,OBX", 6, 2},
      {"HISTORY", -1, 2},
      {"ZZZ", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position);
    EXPECT_EQ(Map.HL7SegmentIndex(c.Position), c.Index);
    EXPECT_EQ(Map.HL7SegmentCount(c.Position), c.Count);
  }
  // Only the exact prefix chooses the built-in structure: in lower case the name is a template.
  Map.SetTemplateName("ref_i12");
  EXPECT_FALSE(Map.UseFullParser());
  EXPECT_EQ(MapNotation(*Map.MapRoot().MapRoot()), "");
}

TEST_F(HL7MapTest, KeepsAReferralThatStopsFittingAndSaysWhere) {
  Map.ReadMessage("REF_I12", Message("MSH RF1 PRD PID ZZZ PV1"));
  EXPECT_EQ(Map.FullParserStoppedAt(), 4);
  EXPECT_EQ(Map.HL7SegmentIndex("PID"), 3);
  auto* log = dynamic_cast<TLinesLog*>(Framework()->Log().get());
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->LinesWith("fits structure").size(), 1u);
  EXPECT_EQ(log->LinesWith("Message REF_I12 fits structure REF only up to segment ZZZ at index 4")
                .size(),
            1u);
  // A message that fails at once leaves nothing addressable.
  Map.ReadMessage("REF_I12", Message("MSH RF1 PID"));
  EXPECT_EQ(Map.FullParserStoppedAt(), 0);
  EXPECT_EQ(Map.HL7SegmentIndex("MSH"), -1);
  // One that fits clears the mark again.
  Map.ReadMessage("REF_I12", Message("MSH RF1 PRD PID"));
  EXPECT_EQ(Map.FullParserStoppedAt(), -1);
}

TEST_F(HL7MapTest, ReadsTheVersionTwoOneTemplatesWithTheStructureReader) {
  // Without a template of its own, ORU__v2.1 finds the ORU_R01 text through the alias of "ORU_".
  Library({"$$$ORU_R01"});
  for (const std::string& line : kORU_R01Template) Map.AllTemplates().Add(line);
  Map.TemplateMaps().Add("ORU_=ORU_R01");
  Map.ReadMessage("ORU__v2.1", Message("MSH PID OBR OBX"));
  EXPECT_TRUE(Map.UseFullParser());
  EXPECT_EQ(Map.FullParserStoppedAt(), -1);
  EXPECT_EQ(Map.HL7SegmentIndex("REPEAT1=0,PID"), 1);
  EXPECT_EQ(Map.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR"), 2);
  // The structure is built once: the library is not read again for that name.
  Map.AllTemplates().Clear();
  Map.ReadMessage("ORU__v2.1", Message("MSH PID OBR"));
  EXPECT_EQ(Map.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR"), 2);
  // Selecting a map name forgets the structure.
  Library({"$$$ACK_", "MSH"});
  Map.SetTemplateName("ACK_");
  EXPECT_FALSE(Map.UseFullParser());
  Map.SetUseFullParser(true);
  ExpectRaises<EAssertionFailed>([&] { Map.HL7SegmentIndex("MSH"); }, "RootNode is nil");
}

TEST_F(HL7MapTest, RefusesABrokenVersionTwoOneTemplate) {
  Library({"$$$ORU_v2.1", "MSH", "{", "    PID"});
  Map.SetTemplateName("");
  ExpectRaises<EQDException>([&] { Map.SetTemplateName("ORU_v2.1"); }, "Unmatched \"{\"");
  EXPECT_FALSE(Map.UseFullParser());
  EXPECT_EQ(Map.TemplateName(), "");
}

}  // namespace
}  // namespace halyard
