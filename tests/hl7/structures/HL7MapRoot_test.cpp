// Message-structure maps: reading templates, validating segment lists, data trees and location
// paths.
#include "hl7/structures/HL7MapRoot.h"

#include <gtest/gtest.h>

#include "hl7/HL7MapFixtures.h"
#include "collections/TreeSink.h"
#include "hl7/structures/HL7MapList.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class HL7MapRootTest : public ::testing::Test {
 protected:
  void Use(const std::vector<std::string>& templateLines) {
    Root.WriteMap("TEST", Lines(templateLines), false);
  }
  std::string Parse(const std::string& segments) {
    Root.ParseList(Words(segments));
    return DataTree(Root.ParsedData());
  }

  TebMapRoot Root;
};

TEST_F(HL7MapRootTest, ReadsTheResultTemplateIntoItsMap) {
  Use(kORU_R01Template);
  EXPECT_EQ(MapNotation(*Root.MapRoot()),
            "MSH; REPEAT1 {PID ([PD1]; {[NTE]}); [PV1] ([PV2]); REPEAT2 {[ORC]; OBR ({[NTE]}; "
            "{[OBX]} ({[NTE]})); {[CTI]}}}; [DSC]");
}

TEST_F(HL7MapRootTest, PlacesEverySegmentUnderItsRule) {
  struct Case {
    const char* Segments;
    const char* Tree;
  };
  const Case cases[] = {
      // OBR opens a REPEAT2 group: its first required rule comes after the optional ORC.
      {"MSH PID OBR OBX", "MSH@0, REPEAT1@-1 (PID@1, REPEAT2@-1 (OBR@2 (OBX@3)))"},
      // From NTE the search climbs to PID (complete) and on to REPEAT1, where PV1 follows PID.
      {"MSH PID NTE PV1 OBR",
       "MSH@0, REPEAT1@-1 (PID@1 (NTE@2), PV1@3, REPEAT2@-1 (OBR@4))"},
      // A second patient climbs from deep in REPEAT2 to the root and starts REPEAT1 again.
      {"MSH PID OBR OBX NTE PID OBR DSC",
       "MSH@0, REPEAT1@-1 (PID@1, REPEAT2@-1 (OBR@2 (OBX@3 (NTE@4)))), "
       "REPEAT1@-1 (PID@5, REPEAT2@-1 (OBR@6)), DSC@7"},
      // Repeated segments and a second order group of the same patient.
      {"MSH PID OBR OBX OBX ORC OBR OBX",
       "MSH@0, REPEAT1@-1 (PID@1, REPEAT2@-1 (OBR@2 (OBX@3, OBX@4)), "
       "REPEAT2@-1 (ORC@5, OBR@6 (OBX@7)))"},
  };
  Use(kORU_R01Template);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segments);
    EXPECT_EQ(Parse(c.Segments), c.Tree);
  }
}

TEST_F(HL7MapRootTest, EachMessageGetsAFreshDataTree) {
  // Entries of one message's tree are reused by the next: nothing of the earlier tree may show.
  Use(kORU_R01Template);
  Parse("MSH PID OBR OBX NTE PID OBR DSC");
  EXPECT_EQ(Parse("MSH PID NTE PV1 OBR"),
            "MSH@0, REPEAT1@-1 (PID@1 (NTE@2), PV1@3, REPEAT2@-1 (OBR@4))");
  EXPECT_EQ(Root.HL7SegmentCount("REPEAT1"), 1);
  EXPECT_EQ(Root.HL7SegmentIndex("REPEAT1,REPEAT2,OBX"), -1);
  EXPECT_EQ(Root.HL7SegmentIndex("REPEAT1,PID,NTE"), 2);
  EXPECT_EQ(Parse("MSH PID OBR OBX NTE PID OBR DSC"),
            "MSH@0, REPEAT1@-1 (PID@1, REPEAT2@-1 (OBR@2 (OBX@3 (NTE@4)))), "
            "REPEAT1@-1 (PID@5, REPEAT2@-1 (OBR@6)), DSC@7");
}

// A handler selects the messages of a batch again and again: a list of names met before reads
// as its own tree, on the map in use when it is read.
TEST_F(HL7MapRootTest, AListOfNamesMetBeforeReadsOnTheCurrentMap) {
  const char* first = "MSH PID OBR OBX NTE PID OBR DSC";
  const char* firstTree =
      "MSH@0, REPEAT1@-1 (PID@1, REPEAT2@-1 (OBR@2 (OBX@3 (NTE@4)))), "
      "REPEAT1@-1 (PID@5, REPEAT2@-1 (OBR@6)), DSC@7";
  const char* second = "MSH PID NTE PV1 OBR";
  const char* secondTree = "MSH@0, REPEAT1@-1 (PID@1 (NTE@2), PV1@3, REPEAT2@-1 (OBR@4))";
  Root.WriteMap("ORU_R01", Lines(kORU_R01Template), true);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Parse(first), firstTree);
    EXPECT_EQ(Root.HL7SegmentIndex("REPEAT1=1,PID"), 5);
    Root.ClearData();
    EXPECT_EQ(DataTree(Root.ParsedData()), "");
    EXPECT_EQ(Parse(second), secondTree);
    EXPECT_EQ(Root.HL7SegmentIndex("REPEAT1=1,PID"), -1);
  }
  // A misfit raises each time it is read; positions answer from the entries made before it.
  for (int round = 0; round < 2; ++round) {
    EXPECT_THROW(Root.ParseList(Words("MSH PID PV1 ZZZ")), EHL7MessageRuleException);
    EXPECT_EQ(Root.HL7SegmentIndex("REPEAT1,PV1"), 2);
    EXPECT_EQ(Root.HL7SegmentCount("REPEAT1,PV1"), 1);
    EXPECT_THROW(Root.ParseList(Words("MSH PID OBR ZZZ")), EHL7MesMapException);
    EXPECT_EQ(Root.HL7SegmentIndex("REPEAT1,PV1"), -1);
    EXPECT_EQ(Root.HL7SegmentCount("REPEAT1,PV1"), 0);
  }
  // The same names on another map, and on a map rewritten under the same name.
  Root.WriteMap("FLAT", Lines({"MSH", "{PID}", "{[NTE]}", "[PV1]", "{OBR}"}), true);
  EXPECT_EQ(Parse(second), "MSH@0, PID@1, NTE@2, PV1@3, OBR@4");
  Root.SetMessageName("ORU_R01");
  EXPECT_EQ(Parse(second), secondTree);
  Root.WriteMap("ORU_R01", Lines({"MSH", "{[PID]}", "{[NTE]}", "{[PV1]}", "{[OBR]}"}), true);
  EXPECT_EQ(Parse(second), "MSH@0, PID@1, NTE@2, PV1@3, OBR@4");
  Root.AddMapNode("PID", "NTE", true, true);
  EXPECT_EQ(Parse(second), "MSH@0, PID@1 (NTE@2), PV1@3, OBR@4");
}

// More shapes than the trees kept: each list read again, kept or built anew, is its own tree,
// and its answers by text and by key are its own.
TEST_F(HL7MapRootTest, MoreShapesThanKeptTreesEachReadAsItsOwn) {
  Root.WriteMap("ORU_R01", Lines(kORU_R01Template), true);
  const std::string lastOBX = "REPEAT1=0,REPEAT2=0,OBR=0,OBX=";
  for (int round = 0; round < 3; ++round) {
    for (int observations = 1; observations <= 20; ++observations) {
      // The second round reads the shapes from the most observations down.
      const int shape = round == 1 ? 21 - observations : observations;
      SCOPED_TRACE(std::to_string(round) + "/" + std::to_string(shape));
      std::string segments = "MSH PID OBR";
      for (int obx = 0; obx < shape; ++obx) segments += " OBX";
      Root.ParseList(Words(segments));
      const std::string position = lastOBX + std::to_string(shape - 1);
      const THL7PositionKey key{7, {0, 0, shape - 1, 0}};
      EXPECT_EQ(Root.HL7SegmentIndex(key, [&]() -> const std::string& { return position; }),
                shape + 2);
      EXPECT_EQ(Root.HL7SegmentIndex(lastOBX + std::to_string(shape)), -1);
      EXPECT_EQ(Root.HL7SegmentCount("REPEAT1=0,REPEAT2=0,OBR=0,OBX"), shape);
      EXPECT_EQ(Root.ParsedData().Count(), 2);
    }
  }
}

// A caller names the positions it asks often by keys; each key answers as its text does on the
// data tree in use, whichever trees (kept, fresh, cut short by a misfit or cleared) came before.
TEST_F(HL7MapRootTest, PositionKeysAnswerFromTheTreeInUse) {
  struct Case {
    const char* Segments;  // null: the data are cleared
    bool Fits;
    std::int32_t PV1, SecondOBX, OBXCount;
  };
  const Case cases[] = {
      {"MSH PID PV1 OBR OBX OBX", true, 2, 5, 2},
      {"MSH PID OBR OBX", true, -1, -1, 1},
      {"MSH PID PV1 ZZZ", false, 2, -1, 0},
      {"MSH PID OBR OBX OBX OBX", true, -1, 4, 3},
      {nullptr, true, -1, -1, 0},
      {"MSH PID PV1 OBR OBX OBX", true, 2, 5, 2},
  };
  const std::string pv1 = "REPEAT1=0,PV1";
  const std::string secondOBX = "REPEAT1=0,REPEAT2=0,OBR=0,OBX=1";
  const std::string observations = "REPEAT1=0,REPEAT2=0,OBR=0,OBX";
  const THL7PositionKey pv1Key{1, {0, 0, 0, 0}};
  const THL7PositionKey secondOBXKey{2, {0, 0, 1, 0}};
  const THL7PositionKey observationsKey{3, {0, 0, 0, 0}};
  Root.WriteMap("ORU_R01", Lines(kORU_R01Template), true);
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(round) + ": " + (c.Segments ? c.Segments : "cleared"));
      if (!c.Segments) {
        Root.ClearData();
      } else if (c.Fits) {
        Root.ParseList(Words(c.Segments));
      } else {
        EXPECT_THROW(Root.ParseList(Words(c.Segments)), EHL7MessageRuleException);
      }
      // Asked twice: the second answer is the kept one.
      for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(Root.HL7SegmentIndex(pv1Key, [&]() -> const std::string& { return pv1; }),
                  c.PV1);
        EXPECT_EQ(Root.HL7SegmentIndex(secondOBXKey,
                                       [&]() -> const std::string& { return secondOBX; }),
                  c.SecondOBX);
        EXPECT_EQ(Root.HL7SegmentCount(observationsKey,
                                       [&]() -> const std::string& { return observations; }),
                  c.OBXCount);
      }
      EXPECT_EQ(Root.HL7SegmentIndex(secondOBX), c.SecondOBX);
    }
  }
  // A key whose position raises keeps nothing.
  const std::string negative = "REPEAT1=0,REPEAT2=0,OBR=0,OBX=-1";
  const THL7PositionKey negativeKey{2, {0, 0, -1, 0}};
  for (int ask = 0; ask < 2; ++ask) {
    SCOPED_TRACE(ask);
    EXPECT_THROW(
        Root.HL7SegmentIndex(negativeKey, [&]() -> const std::string& { return negative; }),
        EAssertionFailed);
  }
}

// A cursor asks for positions that share their first steps; each answers from the tree as if
// walked alone, the shared text ending within a step or at its end.
TEST_F(HL7MapRootTest, PositionsSharingTheirFirstStepsAnswerAlone) {
  struct Case {
    const char* Position;
    std::int32_t Index;
  };
  const Case cases[] = {
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=1", 4},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=10", 14},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=1", 4},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=1,NTE", 5},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=1 NTE", 5},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX", 3},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBXX", -1},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=11", -1},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=1", 4},
      {"REPEAT1=0,REPEAT2=0", -1},
      {"REPEAT1=0,REPEAT2=0,OBR=0", 2},
      {"REPEAT1=0", -1},
      {"REPEAT1=0,PID", 1},
  };
  Use(kORU_R01Template);
  std::string segments = "MSH PID OBR";
  for (int obx = 0; obx < 11; ++obx) segments += obx == 1 ? " OBX NTE" : " OBX";
  Parse(segments);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position);
    EXPECT_EQ(Root.HL7SegmentIndex(c.Position), c.Index);
  }
  EXPECT_EQ(Root.HL7SegmentCount("REPEAT1=0,REPEAT2=0,OBR=0,OBX"), 11);
  EXPECT_EQ(Root.HL7SegmentCount("REPEAT1=0,REPEAT2=0,OBR=0,OBX=1,NTE"), 1);
  // A step that raises leaves nothing behind that a later position could take.
  ExpectRaises<EAssertionFailed>(
      [&] { Root.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=-1"); },
      "Negative index passed to TebMapRoot.HL7SegmentNode");
  EXPECT_EQ(Root.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=1"), 4);
  // Another message's tree: nothing of the earlier walk shows.
  Parse("MSH PID PV1 OBR OBX OBX");
  EXPECT_EQ(Root.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=1"), 5);
  EXPECT_EQ(Root.HL7SegmentCount("REPEAT1=0,REPEAT2=0,OBR=0,OBX"), 2);
}

// Entries come back from earlier messages' trees under other names, long ones included.
TEST_F(HL7MapRootTest, ReusedEntriesTakeTheirNewNamesShortOrLong) {
  struct Case {
    const char* Segments;
    bool Fits;
    // After a misfit, the entries made before it.
    const char* Tree;
  };
  const Case cases[] = {
      {"MSH PRODUCTDATA PRODUCTFORM", true, "MSH@0, PRODUCTDATA@1, PRODUCTFORM@2"},
      {"MSH PRODUCTFORM NTE", true, "MSH@0, PRODUCTFORM@1, NTE@2"},
      {"MSH PRODUCTDATA PRODUCTFORM NTE", true, "MSH@0, PRODUCTDATA@1, PRODUCTFORM@2, NTE@3"},
      {"MSH PRODUCTFORM PRODUCTDATA", false, "MSH@0, PRODUCTFORM@1"},
      {"MSH PRODUCTFORM NTE PRODUCTFORM", false, "MSH@0, PRODUCTFORM@1, NTE@2"},
      {"MSH NTE NTE NTE", true, "MSH@0, NTE@1, NTE@2, NTE@3"},
      {"MSH PRODUCTDATA PRODUCTDATA NTE", true, "MSH@0, PRODUCTDATA@1, PRODUCTDATA@2, NTE@3"},
  };
  Use({"MSH", "{[PRODUCTDATA]}", "{[PRODUCTFORM]}", "{[NTE]}"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segments);
    if (c.Fits)
      EXPECT_NO_THROW(Root.ParseList(Words(c.Segments)));
    else
      EXPECT_ANY_THROW(Root.ParseList(Words(c.Segments)));
    EXPECT_EQ(DataTree(Root.ParsedData()), c.Tree);
  }
  EXPECT_EQ(Root.HL7SegmentIndex("PRODUCTDATA=1"), 2);
}

TEST_F(HL7MapRootTest, RaisesForSegmentsThatDoNotFit) {
  struct Case {
    const std::vector<std::string>* Template;
    const char* Segments;
    const char* Message;
    const char* ErrorSegment;  // null: EHL7MesMapException
  };
  const Case cases[] = {
      {&kACKTemplate, "MSH ERR", "Missing required Segment: MSA", "MSA"},
      {&kORU_R01Template, "MSH PID PV1 ZZZ", "Invalid Segment: ZZZ Expecting: REPEAT2", "ZZZ"},
      {&kORU_R01Template, "MSH PID ORC OBX", "Missing required Segment: OBR", "OBR"},
      {&kACKTemplate, "MSH MSA ERR ZZZ", "Invalid Segment: ZZZ at index 3", nullptr},
      {&kACKTemplate, "MSH MSA MSA", "Invalid Segment: MSA at index 2", nullptr},
      {&kACKTemplate, "PID", "Missing required Segment: MSH", "MSH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segments);
    Use(*c.Template);
    try {
      Root.ParseList(Words(c.Segments));
      ADD_FAILURE() << "nothing raised";
    } catch (const EHL7MessageRuleException& e) {
      EXPECT_EQ(e.Message(), c.Message);
      ASSERT_NE(c.ErrorSegment, nullptr) << e.Message();
      EXPECT_EQ(e.ErrorSegment(), c.ErrorSegment);
    } catch (const EHL7MesMapException& e) {
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_EQ(c.ErrorSegment, nullptr);
    }
  }
}

TEST_F(HL7MapRootTest, KeepsTheEntriesMadeBeforeAMisfit) {
  Use(kACKTemplate);
  EXPECT_THROW(Root.ParseList(Words("MSH MSA ZZZ")), EHL7MesMapException);
  EXPECT_EQ(DataTree(Root.ParsedData()), "MSH@0, MSA@1");
}

TEST_F(HL7MapRootTest, DoesNotReportRequiredSegmentsMissingAtTheEnd) {
  Use(kACKTemplate);
  EXPECT_EQ(Parse("MSH"), "MSH@0");
  Use(kORU_R01Template);
  EXPECT_EQ(Parse("MSH PID"), "MSH@0, REPEAT1@-1 (PID@1)");
}

TEST_F(HL7MapRootTest, RefusesAnEmptyListAndAMissingMap) {
  ExpectRaises<EHL7MessageRuleException>([&] { Root.ParseList(std::vector<std::string>{}); },
                                         "Nothing to validate");
  ExpectRaises<EAssertionFailed>([&] { Root.ParseList(Words("MSH")); },
                                 "TebMapRoot:ParstList - Root rule is nil");
}

TEST_F(HL7MapRootTest, AnswersLocationPaths) {
  Use(kORU_R01Template);
  Parse("MSH PID PV1 OBR OBX OBX OBX ORC OBR OBX NTE OBX PID OBR");
  struct Case {
    const char* Position;
    std::int32_t Index;
    std::int32_t Count;  // of the path's last name under the steps before it
  };
  const Case cases[] = {
      {"MSH", 0, 1},
      {"REPEAT1", -1, 2},
      {"REPEAT1=0,PID", 1, 1},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=2", 6, 0},  // a count takes its last item literally
      {"REPEAT1=0,REPEAT2=0,OBR,OBX", 4, 3},
      {"REPEAT1=0,REPEAT2=1,OBR", 8, 1},
      {"REPEAT1=0,REPEAT2=1,OBR=0,OBX=0,NTE", 10, 1},
      {"REPEAT1=0,REPEAT2=1,OBR=0,OBX", 9, 2},
      {"REPEAT1=1,REPEAT2=0,OBR", 13, 1},
      {"REPEAT1=0,REPEAT2", -1, 2},
      // Blanks separate steps as commas do; quotes enclose one; empty steps are skipped.
      {"REPEAT1=1 REPEAT2=0 OBR", 13, 1},
      {"\"REPEAT1=1\",,REPEAT2=0,,OBR", 13, 1},
      // A step that finds nothing.
      {"REPEAT1=2,PID", -1, 0},
      {"REPEAT1=0,REPEAT2=0,OBR=0,OBX=3", -1, 0},
      {"ZZZ", -1, 0},
      // Indexes are read leniently: not a number is 0.
      {"REPEAT1=x,PID", 1, 1},
      // Names are compared exactly.
      {"repeat1=0,PID", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position);
    EXPECT_EQ(Root.HL7SegmentIndex(c.Position), c.Index);
    EXPECT_EQ(Root.HL7SegmentCount(c.Position), c.Count);
  }
  EXPECT_EQ(Root.HL7SegmentIndex(""), -1);
}

TEST_F(HL7MapRootTest, CompletesTheCallersStepsInPlace) {
  Use(kORU_R01Template);
  Parse("MSH PID OBR OBX OBX");
  TStringList location = Lines({"REPEAT1", "", "REPEAT2=0", "OBR"});
  EXPECT_EQ(Root.HL7SegmentIndex(location), 2);
  EXPECT_EQ(location.CommaText(), "REPEAT1=0,,REPEAT2=0,OBR=0");
  // The last item of a count is the name counted, left as it is.
  location = Lines({"REPEAT1", "REPEAT2", "OBR", "OBX"});
  EXPECT_EQ(Root.HL7SegmentCount(location), 2);
  EXPECT_EQ(location.CommaText(), "REPEAT1=0,REPEAT2=0,OBR=0,OBX");
}

TEST_F(HL7MapRootTest, RaisesAssertionsForBadPaths) {
  Use(kACKTemplate);
  Parse("MSH MSA");
  ExpectRaises<EAssertionFailed>([&] { Root.HL7SegmentCount(""); },
                                 "TebMapRoot.HL7SegmentCount passed nothing to count");
  ExpectRaises<EAssertionFailed>([&] { Root.HL7SegmentCount(" , "); },
                                 "TebMapRoot.HL7SegmentCount passed nothing to count");
  ExpectRaises<EAssertionFailed>([&] { Root.HL7SegmentIndex("MSH=-1"); },
                                 "Negative index passed to TebMapRoot.HL7SegmentNode");
  ExpectRaises<EAssertionFailed>([&] { Root.HL7SegmentIndex("=1"); },
                                 "Passed null name to TebMapRoot.HL7SegmentNode");
  ExpectRaises<EAssertionFailed>([&] { Root.HL7SegmentNode(nullptr, "MSH", "0"); },
                                 "Passed nil Parent to TebMapRoot.HL7SegmentNode");
}

// A rule list padded by SetChild, or a search from a child that is not there, raises the tree's
// own errors rather than reading an empty entry.
TEST_F(HL7MapRootTest, RulesWithEmptyEntriesRaiseTheTreesErrors) {
  TebMapNode rule(nullptr, "", false, false);
  rule.AddNode(std::make_unique<TebMapNode>(&rule, "MSH", false, false));
  rule.SetChild(2, std::make_unique<TebMapNode>(&rule, "PID", false, false));
  std::string groupName;
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { rule.AcceptSegmentasChild("PID", "MSH", groupName); },
      "TebParseNode.GetChild: Returning nil object");
  ExpectRaises<EQDException>([&] { rule.AcceptSegmentAfter("PID", 3, groupName); },
                             "TebParseNode: Accessing no existant child");
  std::string missing;
  ExpectRaisesPrefix<EAssertionFailed>([&] { rule.OKAfterChild(0, missing); },
                                       "TebParseNode.GetChild: Returning nil object");
}

TEST_F(HL7MapRootTest, ReadsMarksOfEveryLineForm) {
  struct Case {
    const char* Line;
    std::int32_t Indent;
    const char* Name;
    bool CanRepeat;
    bool Optional;
  };
  const Case cases[] = {
      {"{[ RGS]}", 0, "RGS", true, true},
      {"[{NTE}]", 0, "NTE", true, true},
      {"    {[NTE]}", 4, "NTE", true, true},
      {"\t  [PV1] ", 3, "PV1", false, true},
      {"OBR", 0, "OBR", false, false},
      {"  {", 2, "{", true, false},
      {"}", 0, "}", true, false},
      {"{OBX", 0, "OBX", true, false},
  };
  TebMapList list;
  for (const Case& c : cases) list.Add(c.Line);
  for (int i = 0; i < list.Count(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(list.Indent(i), c.Indent);
    EXPECT_EQ(list.SegmentName(i), c.Name);
    EXPECT_EQ(list.CanRepeat(i), c.CanRepeat);
    EXPECT_EQ(list.Optional(i), c.Optional);
  }
  Use({"MSH", "{[ RGS]}", "[{NTE}]"});
  EXPECT_EQ(MapNotation(*Root.MapRoot()), "MSH; {[RGS]}; {[NTE]}");
}

TEST_F(HL7MapRootTest, EditsOneLineAtATime) {
  TebMapList list;
  list.Add("        {[NTE]}");
  list.SetOptional(0, false);
  EXPECT_EQ(list.Get(0), "{NTE}");
  list.SetIndent(0, 4);
  EXPECT_EQ(list.Get(0), "    {NTE}");
  list.SetSegmentName(0, "OBX");
  EXPECT_EQ(list.Get(0), "{OBX}");
  list.SetCanRepeat(0, false);
  EXPECT_EQ(list.Get(0), "OBX");
  list.SetOptional(0, true);
  EXPECT_EQ(list.Get(0), "[OBX]");
  list.SetValue(0, "{", true, true);
  EXPECT_EQ(list.Get(0), "{");
  list.SetValue(0, "", true, false);
  EXPECT_EQ(list.Get(0), "{");
}

TEST_F(HL7MapRootTest, WritesAMapBackAsItsTemplate) {
  Use({"MSH", "[PID]", "  {NTE}", "  {", "     ZZ1", "  }", "{", "\t[OBR]", "\t{", "\t    OBX",
       "\t}", "}", "[DSC]"});
  EXPECT_EQ(MapNotation(*Root.MapRoot()),
            "MSH; [PID] ({NTE}; REPEAT1 {ZZ1}); REPEAT2 {[OBR]; REPEAT3 {OBX}}; [DSC]");
  TebMapList list;
  list.ReadfromMapRoot(Root);
  list.SetLineBreak("\n");
  EXPECT_EQ(list.Text(),
            "MSH\n[PID]\n    {NTE}\n    {\n        ZZ1\n    }\n{\n    [OBR]\n    {\n"
            "        OBX\n    }\n}\n[DSC]\n");
  list.SetIndentCount(1);
  list.SetSpaceChar("\t");
  list.ReadfromMapRoot(Root);
  EXPECT_EQ(list.Get(2), "\t{NTE}");
  EXPECT_EQ(list.Get(9), "\t\tOBX");
}

TEST_F(HL7MapRootTest, KeepsMapsByMessageName) {
  Root.WriteMap("ACK_", Lines(kACKTemplate), true);
  Root.WriteMap("ORU_R01", Lines(kORU_R01Template), true);
  EXPECT_TRUE(Root.MessageinCache("ack_"));
  Root.SetMessageName("Ack_");
  EXPECT_EQ(MapNotation(*Root.MapRoot()), "MSH; MSA; [ERR]");
  ExpectRaises<EHL7MessageNameException>([&] { Root.SetMessageName("ADT_A01"); },
                                         "Unknown Message: ADT_A01");
  // The current map stays when the cache is emptied.
  Root.ClearCache();
  EXPECT_FALSE(Root.MessageinCache("ACK_"));
  EXPECT_EQ(Parse("MSH MSA"), "MSH@0, MSA@1");
  Root.AddCurrentMessagetoCache("ACK_");
  Root.ClearMap();
  EXPECT_EQ(Root.MapRoot(), nullptr);
  ExpectRaises<EAssertionFailed>([&] { Root.AddCurrentMessagetoCache("X"); },
                                 "Trying to add non existant map to cache");
  Root.SetMessageName("ACK_");
  EXPECT_EQ(Parse("MSH MSA ERR"), "MSH@0, MSA@1, ERR@2");
}

TEST_F(HL7MapRootTest, AddsRulesUnderNamedParents) {
  Root.AddMapNode("", "MSH", false, false);
  Root.AddMapNode("MSH", "NTE", true, true);
  Root.AddMapNode("", "PID", false, false);
  Root.AddMapNode("PID", "PV1", false, false);
  Root.AddMapNode("PID,PV1", "PV2", false, true);
  EXPECT_EQ(MapNotation(*Root.MapRoot()), "MSH ({[NTE]}); PID (PV1 ([PV2]))");
  ExpectRaises<EAssertionFailed>([&] { Root.AddMapNode("PID,OBR", "OBX", false, false); },
                                 "TebMapRoot.Addmapnode: could not find parentnode");
}

TEST_F(HL7MapRootTest, RefusesTemplatesNestedTooDeeply) {
  auto nested = [](int levels) {
    std::vector<std::string> lines;
    for (int level = 0; level < levels; ++level) lines.push_back(std::string(level, ' ') + "ZZ1");
    return lines;
  };
  Use(nested(kMaxMapDepth));
  // The deepest segment of a 64-level template is still placed.
  std::string segments;
  for (int level = 0; level < kMaxMapDepth; ++level) segments += "ZZ1 ";
  Root.ParseList(Words(segments));
  std::string path;
  for (int level = 0; level < kMaxMapDepth; ++level) path += "ZZ1,";
  EXPECT_EQ(Root.HL7SegmentIndex(path), kMaxMapDepth - 1);
  ExpectRaises<EHL7MesMapException>([&] { Use(nested(kMaxMapDepth + 1)); },
                                    "Structure nested too deeply");
}

// A tree view that keeps "parent > text" per node.
class TTextTree : public ITreeSink {
 public:
  THandle AddChildNode(THandle parent, std::string_view text) override {
    std::string shown(text);
    Nodes.push_back((parent == kTreeSinkTop ? "" : Nodes[static_cast<std::size_t>(parent)] + " > ") +
                    shown);
    return static_cast<THandle>(Nodes.size() - 1);
  }
  std::vector<std::string> Nodes;
};

TEST_F(HL7MapRootTest, ShowsRulesAndEntriesInATreeView) {
  Use({"MSH", "{", "    PID", "        {[NTE]}", "    [PV1]", "}"});
  Parse("MSH PID NTE");
  TTextTree rules;
  Root.MapRoot()->WritetoTreelist(rules, ITreeSink::kTreeSinkTop);
  EXPECT_EQ(rules.Nodes, (std::vector<std::string>{"ROOT", "ROOT > MSH", "ROOT > {----}",
                                                   "ROOT > {----} > PID",
                                                   "ROOT > {----} > PID > {[NTE]}",
                                                   "ROOT > {----} > [PV1]"}));
  TTextTree entries;
  Root.ParsedData().WritetoTreelist(entries, ITreeSink::kTreeSinkTop);
  EXPECT_EQ(entries.Nodes, (std::vector<std::string>{"@-1", "@-1 > MSH@0", "@-1 > REPEAT1@-1",
                                                     "@-1 > REPEAT1@-1 > PID@1",
                                                     "@-1 > REPEAT1@-1 > PID@1 > NTE@2"}));
}

}  // namespace
}  // namespace halyard
