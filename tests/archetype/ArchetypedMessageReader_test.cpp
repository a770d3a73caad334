// The archetyped message reader: OBX segments nested by their sub-IDs under their OBR, the
// archetype index, the data-node paths, and the readings that fail.
#include "archetype/ArchetypedMessageReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/RegisterHL7.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kReaderMSH = "MSH|^~\\&|A|B|C|D|20250101||ORU^R01|1|P|2.3.1";
constexpr const char* kReaderOBR = "OBR|1||F1|60572-5^VMR^LN";

// An archetype root of `archetype` at `subID`.
std::string RootOBX(const std::string& subID, const std::string& archetype = "HL7V2-VMR.v1") {
  return "OBX|1|RP|60572-5^HL7V2 VMR^LN|" + subID + "|" + archetype + "^HALYARD^TEXT^Octet-stream";
}
std::string ValueOBX(const std::string& subID, const std::string& value = "v") {
  return "OBX|1|ST|X^Item^L|" + subID + "|" + value;
}

// The lines as one ER7 message.
std::string ReaderER7(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  return text;
}

class ArchetypedReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestFramework(TTestServices());
    RegisterHL7();
  }
  void TearDown() override { StopTestFramework(); }

  // Reads the message made of the lines (the whole container's view).
  void Read(const std::vector<std::string>& lines) {
    Container.LoadFromString(ReaderER7(lines));
    Reader.ReadHL7Message(Container.HL7Decoder());
  }
  // An archetype root as "R(<archetype>)", another OBX by its value.
  static std::string Value(const TArchetypeNode* node) {
    TRef<IOBX> obx = node->asOBX();
    return IsArchetypeObservation(obx) ? "R(" + GetOBXArchetypeID(obx) + ")" : obx->ValueAsString();
  }
  // "S" for a structural node, else the segment name or Value of an OBX, then its children in
  // brackets.
  static std::string Shape(const TArchetypeNode* node) {
    std::string text = node->isStructural()              ? "S"
                       : node->GetSegmentName() == "OBX" ? Value(node)
                                                         : node->GetSegmentName();
    if (node->Count() == 0) return text;
    text += "[";
    for (std::int32_t k = 0; k < node->Count(); ++k)
      text += (k ? " " : "") + Shape(node->GetChild(k));
    return text + "]";
  }
  std::string Found(const std::string& path, std::int32_t instance = 0) {
    TArchetypeNode* node = nullptr;
    if (!Reader.FindArchetypedDataNode("HL7V2-VMR.v1", path, node, instance)) return "<not found>";
    return node->isStructural() ? "S" + node->ID() : Value(node);
  }

  THL7ComboBase Container;
  TArchetypedMessageReader Reader;
};

TEST_F(ArchetypedReaderTest, NestsOBXBySubIDAndFindsDataNodesByPath) {
  Read({kReaderMSH, "PID|1||P1", kReaderOBR, RootOBX("1"), ValueOBX("1.4", "a"),
        ValueOBX("1.4.4", "b"), ValueOBX("1.4.4.1", "c"), "OBX|5|ST|Y^Plain^L||plain"});
  ASSERT_TRUE(Reader.GetPID());
  ASSERT_EQ(Reader.Count(), 2);  // PID and OBR under the MSH
  const TArchetypeNode* obr = Reader.GetNode(1);
  EXPECT_EQ(obr->GetSegmentName(), "OBR");
  EXPECT_EQ(obr->ID(), "2");
  EXPECT_EQ(Shape(obr), "OBR[R(HL7V2-VMR.v1)[S S S a[S S S b[c]]] plain]");
  EXPECT_EQ(Reader.GetArchetypeIDCount(), 1);
  EXPECT_EQ(Reader.GetArchetypeRootInstanceCount("hl7v2-vmr.V1"), 1);
  struct TCase {
    const char* Path;
    const char* Expected;
  };
  const std::vector<TCase> cases = {
      {"1", "R(HL7V2-VMR.v1)"},
      {"root", "<not found>"},  // one component other than the root's identifier
      {"1.4.4.1", "c"},
      {"x.4.4.1", "c"},  // the first token stands for the root, whatever it says
      {"1.4.2", "S2"},
      {"1.5", "<not found>"},
      {"1.4.4.2", "<not found>"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Found(c.Path), c.Expected) << c.Path;
  TArchetypeNode* node = nullptr;
  EXPECT_FALSE(Reader.FindArchetypedDataNode("other.v1", "1", node));
  EXPECT_FALSE(Reader.FindArchetypedDataNode("HL7V2-VMR.v1", "1", node, 1));
  ExpectRaises<EConvertError>([&] { Found("1.x"); }, "'x' is not a valid integer value");
  EXPECT_THROW(Found("1.0"), EListError);
}

// A result written segment by segment, then read back from its text: two instances of one
// archetype, a cluster, an item that comes before its root, a duplicate and a first component 0.
TEST_F(ArchetypedReaderTest, WrittenResultReadsBackAsItsTree) {
  THL7ComboBase written;
  written.LoadFromString(ReaderER7({kReaderMSH, "PID|1||P1", "ORC|RE|P1", kReaderOBR}));
  THL7MsgTranslator& translator = written.HL7Decoder();
  for (const std::string& line :
       {ValueOBX("1.3", "late"), RootOBX("1", "TEST-Reader.v1"), ValueOBX("1.1", "a1"),
        std::string("OBX|4|CE|70949-3^Cluster^LN|1.4|"), ValueOBX("1.4.4.1", "deep"),
        ValueOBX("1.1", "a1 again"), RootOBX("2", "test-reader.V1"), ValueOBX("2.1", "b1"),
        ValueOBX("0.2", "zero")})
    translator.AddNewSegmentFromString("OBX", line.substr(4));
  Reader.ReadHL7String(written.AsString(), 0);

  ASSERT_EQ(Reader.Count(), 3);  // PID, ORC, OBR
  const TArchetypeNode* obr = Reader.GetNode(2);
  EXPECT_EQ(Shape(obr),
            "OBR[R(TEST-Reader.v1)[a1 again zero late [S S S S[deep]]] R(test-reader.V1)[b1]]");
  // The sub-IDs and the nodes they fill, by identifier.
  struct TPlace {
    const char* SubID;
    std::vector<std::int32_t> Positions;  // from the OBR, 0-based
    const char* ID;
  };
  const std::vector<TPlace> places = {
      {"1", {0}, "1"}, {"1.4", {0, 3}, "4"}, {"1.4.4", {0, 3, 3}, "4"},
      {"1.4.4.1", {0, 3, 3, 0}, "1"}, {"0.2", {0, 1}, "2"}, {"2", {1}, "2"},
  };
  for (const TPlace& place : places) {
    SCOPED_TRACE(place.SubID);
    const TArchetypeNode* node = obr;
    for (std::int32_t position : place.Positions) node = node->GetChild(position);
    EXPECT_EQ(node->ID(), place.ID);
  }
  EXPECT_EQ(Reader.GetArchetypeRootInstanceCount("TEST-READER.V1"), 2);
  EXPECT_EQ(Reader.GetArchetypeIDCount(), 2);
  EXPECT_EQ(Reader.GetArchetypeID(1), "test-reader.V1");

  struct TFind {
    const char* Archetype;
    const char* Path;
    std::int32_t Instance;
    const char* Expected;
  };
  const std::vector<TFind> finds = {
      {"TEST-Reader.v1", "1", 0, "R(TEST-Reader.v1)"},
      {"test-reader.v1", "1.3", 0, "late"},
      {"TEST-READER.V1", "1.2", 0, "zero"},
      {"TEST-Reader.v1", "1.1", 0, "a1 again"},
      {"TEST-Reader.v1", "1.4.4.1", 0, "deep"},
      {"TEST-Reader.v1", "1.4.4", 0, "S4"},
      {"TEST-Reader.v1", "1.4.5", 0, "<not found>"},
      {"TEST-Reader.v1", "2", 1, "R(test-reader.V1)"},
      {"TEST-Reader.v1", "2.1", 1, "b1"},
      {"TEST-Reader.v1", "9.1", 1, "b1"},  // the first component stands for the root
      {"TEST-Reader.v1", "1", 1, "<not found>"},
      {"TEST-Reader.v1", "2", 0, "<not found>"},
      {"TEST-Reader.v1", "1", 2, "<not found>"},
      {"OTHER.v1", "1", 0, "<not found>"},
  };
  for (const TFind& f : finds) {
    SCOPED_TRACE(std::string(f.Archetype) + " " + f.Path + "#" + std::to_string(f.Instance));
    TArchetypeNode* node = nullptr;
    const bool found = Reader.FindArchetypedDataNode(f.Archetype, f.Path, node, f.Instance);
    EXPECT_EQ(!found ? "<not found>" : node->isStructural() ? "S" + node->ID() : Value(node),
              f.Expected);
  }

  TArchetypeNode* node = nullptr;
  TArchetypeNode* parent = nullptr;
  ASSERT_TRUE(Reader.FindArchetypedDataNode("TEST-Reader.v1", "1.4.4.1", node, parent, 0));
  EXPECT_EQ(parent, obr->GetChild(0)->GetChild(3)->GetChild(3));
  ASSERT_TRUE(Reader.FindArchetypedDataNodeParent("TEST-Reader.v1", "1.4", node, 0));
  EXPECT_EQ(node, obr->GetChild(0));
  ASSERT_TRUE(Reader.FindArchetypedDataNodeParent("TEST-Reader.v1", "1", node, 0));
  EXPECT_EQ(node, nullptr);  // the root has no parent in the archetype
  EXPECT_EQ(Reader.ArchetypedDataNodeCardinality("TEST-Reader.v1", "1.4", node, 0), 4);
  EXPECT_EQ(node, obr->GetChild(0)->GetChild(3));
  EXPECT_EQ(Reader.ArchetypedDataNodeCardinality("TEST-Reader.v1", "1.9", node, 0), 0);
  EXPECT_EQ(Reader.ArchetypedDataNodeCardinality("TEST-Reader.v1", "1", node, 0), 4);
  // Not found leaves the out arguments as they were.
  node = parent = obr->GetChild(1);
  EXPECT_FALSE(Reader.FindArchetypedDataNode("TEST-Reader.v1", "x", node, parent, 0));
  EXPECT_EQ(node, obr->GetChild(1));
  EXPECT_EQ(parent, obr->GetChild(1));
  EXPECT_EQ(Reader.GetOBR(0)->GetSet_ID(), "1");
  EXPECT_THROW(Reader.GetOBR(1), EListError);
}

TEST_F(ArchetypedReaderTest, NodesAnswerForThemselves) {
  Read({kReaderMSH, "ORC|RE|P1", kReaderOBR, RootOBX("1.1.1", "DEEP.v1"),
        "OBX|2|ST|X^Item^L^/a/b/c|1.2|v", "OBX|3|ST|X^Item^L|7|plain"});
  const TArchetypeNode* obr = Reader.GetNode(1);
  const TArchetypeNode* gap = obr->GetChild(0);  // structural 1 over structural 1.1
  ASSERT_TRUE(gap->isStructural());
  ASSERT_TRUE(gap->GetChild(0)->isStructural());
  EXPECT_EQ(gap->GetArchetypeID(), "DEEP.v1");
  EXPECT_FALSE(gap->isArchetypeRoot());
  EXPECT_TRUE(gap->GetChild(0)->GetChild(0)->isArchetypeRoot());
  EXPECT_EQ(obr->GetArchetypeID(), "");
  // ORC, OBR and a plain OBX: their positions in the message (the ORC's the one before its OBR).
  EXPECT_EQ(Reader.GetNode(0)->ID(), "1");
  EXPECT_EQ(obr->ID(), "2");
  EXPECT_EQ(obr->GetChild(1)->ID(), "5");
  EXPECT_EQ(gap->GetChild(1)->UnderLyingSegment(), "OBX|2|ST|X^Item^L^/a/b/c|1.2|v");
  EXPECT_EQ(obr->Indexof("1"), 0);
  EXPECT_EQ(obr->Indexof("5"), 1);

  TArchetypeNode bare(nullptr, "", "3");
  EXPECT_EQ(bare.UnderLyingSegment(), "Structural-3");
  ExpectRaisesPrefix<EAssertionFailed>([&] { bare.GetArchetypeID(); },
                                       "A structural archetype node without children");
  EXPECT_THROW(bare.GetChild(0), EListError);
  TArchetypeNode named(nullptr, "", "Ab");
  named.AddChild(std::make_unique<TArchetypeNode>(nullptr, "", "x"));
  EXPECT_EQ(named.Indexof("x"), 0);
  EXPECT_EQ(named.Indexof("X"), -1);

  struct TStep {
    const char* Root;
    const char* Expected;
  };
  // The OBX at 1.2 carries "/a/b/c"; the root OBX (first in the walk) carries none.
  const std::vector<TStep> steps = {
      {"/a", "b"}, {"/a/b", "c"}, {"/x", "b"}, {"", "a"}, {"/a/b/c", ""}, {"/a/b/c/d", ""},
  };
  for (const TStep& step : steps)
    EXPECT_EQ(gap->NextLowestArchetypePathItem(step.Root), step.Expected) << step.Root;

  EXPECT_EQ(Reader.DebugString(),
            "MSH|^~\\&|A|B|C|D|20250101||ORU^R01|1|P|2.3.1\r\n"
            "  ORC|RE|P1\r\n"
            "  OBR|1||F1|60572-5^VMR^LN\r\n"
            "    Structural-1\r\n"
            "      Structural-1\r\n"
            "        " + RootOBX("1.1.1", "DEEP.v1") + "\r\n"
            "      OBX|2|ST|X^Item^L^/a/b/c|1.2|v\r\n"
            "    OBX|3|ST|X^Item^L|7|plain\r\n");
  TArchetypedMessageReader unread;
  EXPECT_EQ(unread.DebugString(), "");
}

TEST_F(ArchetypedReaderTest, TextsAndFilesReadTheMessageAsked) {
  const std::string batch = ReaderER7({kReaderMSH, "PID|1||FIRST", kReaderOBR, RootOBX("1"),
                                       kReaderMSH, "PID|1||SECOND", kReaderOBR, RootOBX("1"),
                                       RootOBX("2")});
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  reader->ReadHL7String(batch, 1);
  ASSERT_TRUE(reader->GetPID());
  EXPECT_EQ(reader->GetPID()->GetInternal_ID(0)->GetIDNumber(), "SECOND");
  EXPECT_EQ(reader->GetArchetypeRootInstanceCount("HL7V2-VMR.v1"), 2);
  reader->ReadHL7String(batch, 0);
  EXPECT_EQ(reader->GetPID()->GetInternal_ID(0)->GetIDNumber(), "FIRST");
  EXPECT_EQ(reader->GetArchetypeRootInstanceCount("HL7V2-VMR.v1"), 1);
  EXPECT_TRUE(reader->GetMSH());

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "halyard_archetyped_reader_test.hl7";
  {
    std::ofstream out(file, std::ios::binary);
    out << batch;
  }
  reader->ReadHL7File(file.string(), 1);
  std::filesystem::remove(file);
  EXPECT_EQ(reader->GetPID()->GetInternal_ID(0)->GetIDNumber(), "SECOND");
  // The tree outlives the container it was read from.
  TArchetypeNode* root = nullptr;
  ASSERT_TRUE(reader->FindArchetypeRoot("hl7v2-vmr.v1", root, 1));
  EXPECT_EQ(Value(root), "R(HL7V2-VMR.v1)");
  // A PID set by the caller replaces the message's; the tree stays.
  reader->SetPID(nullptr);
  EXPECT_FALSE(reader->GetPID());
  EXPECT_EQ(reader->Count(), 2);
}

TEST_F(ArchetypedReaderTest, PlacementKeepsEarlierNodesAndTheirChildren) {
  struct TCase {
    const char* Name;
    std::vector<std::string> OBX;
    const char* Shape;
    int Roots;
  };
  const std::vector<TCase> cases = {
      {"sub-ID 0 is 1", {RootOBX("0"), ValueOBX("1.1", "a")}, "OBR[R(HL7V2-VMR.v1)[a]]", 1},
      {"a child before its parent",
       {ValueOBX("1.3", "c"), RootOBX("1")},
       "OBR[R(HL7V2-VMR.v1)[S S c]]",
       1},
      {"the same sub-ID twice: the later segment",
       {RootOBX("1"), ValueOBX("1.1", "first"), ValueOBX("1.1", "second")},
       "OBR[R(HL7V2-VMR.v1)[second]]",
       1},
      {"a root without sub-ID is a plain child",
       {RootOBX(""), ValueOBX("", "x")},
       "OBR[R(HL7V2-VMR.v1) x]",
       0},
      {"two instances",
       {RootOBX("1"), RootOBX("2", "hl7v2-vmr.V1")},
       "OBR[R(HL7V2-VMR.v1) R(hl7v2-vmr.V1)]",
       2},
      {"a trailing dot adds nothing",
       {RootOBX("1"), ValueOBX("1.2.", "b")},
       "OBR[R(HL7V2-VMR.v1)[S b]]",
       1},
      {"a PIT-coded OBX is in no node",
       {RootOBX("1"), "OBX|2|FT|PIT^Report^PIT|1.1|text"},
       "OBR[R(HL7V2-VMR.v1)]",
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> lines = {kReaderMSH, kReaderOBR};
    lines.insert(lines.end(), c.OBX.begin(), c.OBX.end());
    Read(lines);
    EXPECT_EQ(Shape(Reader.GetNode(0)), c.Shape);
    EXPECT_EQ(Reader.GetArchetypeRootInstanceCount("HL7V2-VMR.V1"), c.Roots);
  }
  // The second instance is the second root.
  Read({kReaderMSH, kReaderOBR, RootOBX("1"), RootOBX("2"), ValueOBX("2.1", "second's")});
  EXPECT_EQ(Found("2.1", 1), "second's");
  EXPECT_EQ(Found("1.1", 0), "<not found>");
}

TEST_F(ArchetypedReaderTest, OrdersAndMedicationsHaveTheirPlaces) {
  Read({kReaderMSH, "ORC|RE|P1", kReaderOBR, "ORC|NW|RX1", "RXO|MED1^Medicine^L", "RXR|PO",
        "ORC|NW|RX2", "RXO|MED2^Medicine^L", ValueOBX("1.1", "dose"), "NTE|1||skipped",
        "PRD|RP|Doctor"});
  ASSERT_EQ(Reader.Count(), 3);
  EXPECT_EQ(Reader.GetNode(0)->GetSegmentName(), "ORC");
  EXPECT_EQ(Reader.GetNode(0)->ID(), "1");  // the position before its OBR
  EXPECT_EQ(Reader.GetNode(1)->GetSegmentName(), "OBR");
  EXPECT_EQ(Reader.GetNode(2)->GetSegmentName(), "PRD");
  ASSERT_EQ(Reader.Medication_Count(), 2);
  EXPECT_EQ(Reader.GetMedication(0)->ID(), "3");
  const TArchetypeNode* first = Reader.GetMedication(0)->GetChild(0);
  EXPECT_EQ(first->GetSegmentName(), "RXO");
  ASSERT_EQ(first->Count(), 1);
  EXPECT_EQ(first->GetChild(0)->GetSegmentName(), "RXR");
  // A placed OBX after a medication hangs under its RXO, not under the OBR.
  const TArchetypeNode* second = Reader.GetMedication(1)->GetChild(0);
  EXPECT_EQ(Shape(second->GetChild(0)), "S[dose]");
  EXPECT_EQ(Reader.GetNode(1)->Count(), 0);

  // The node's segment through the interface asked for.
  EXPECT_TRUE(Reader.GetNode(0)->asORC());
  ExpectRaises<EInvalidCast>([&] { Reader.GetNode(0)->asOBX(); }, "Interface not supported");
  EXPECT_TRUE(second->GetChild(0)->isStructural());
  EXPECT_FALSE(second->GetChild(0)->asOBX());
  EXPECT_FALSE(Reader.GetNode(0)->isStructural());
  EXPECT_THROW(Reader.GetNode(3), EListError);
  EXPECT_EQ(first->Indexof("5"), 0);
  EXPECT_EQ(first->Indexof("6"), -1);

  // A second reading keeps the earlier medications ahead of its own.
  Read({kReaderMSH, "ORC|NW|RX3", "RXO|MED3^Medicine^L"});
  ASSERT_EQ(Reader.Medication_Count(), 3);
  EXPECT_EQ(Reader.GetMedication(2)->GetChild(0)->asRXO()->GetRequested_Give_Code()->GetIdentifier(),
            "MED3");
  EXPECT_EQ(Reader.Count(), 0);
  EXPECT_THROW(Reader.GetMedication(3), EListError);
}

TEST_F(ArchetypedReaderTest, ReadingsThatFailKeepWhatWasBuilt) {
  const auto prefix = [](const char* text) {
    return [text](const Exception& e) {
      EXPECT_EQ(e.Message().substr(0, std::string(text).size()), text);
    };
  };
  struct TFailure {
    const char* Name;
    std::vector<std::string> Lines;
    const char* Message;  // the assertion's text, or the conversion error's whole text
    bool Assertion;
  };
  const std::vector<TFailure> failures = {
      {"an OBX before any OBR", {kReaderMSH, ValueOBX("", "x")}, "Missing OBR", true},
      {"a placed OBX before any OBR", {kReaderMSH, RootOBX("1")}, "Missing OBR", true},
      {"RXO without ORC", {kReaderMSH, "RXO|MED"}, "No ORC parent for RXO", true},
      {"RXR without RXO", {kReaderMSH, "RXR|PO"}, "No RXO Parent for RXR", true},
      {"a sub-ID that is no number",
       {kReaderMSH, kReaderOBR, RootOBX("1"), ValueOBX("1.a")},
       "'a' is not a valid integer value",
       false},
  };
  for (const TFailure& f : failures) {
    SCOPED_TRACE(f.Name);
    try {
      Read(f.Lines);
      ADD_FAILURE() << "nothing raised";
    } catch (const EAssertionFailed& e) {
      EXPECT_TRUE(f.Assertion);
      prefix(f.Message)(e);
    } catch (const EConvertError& e) {
      EXPECT_FALSE(f.Assertion);
      EXPECT_EQ(e.Message(), f.Message);
    }
  }
  // What was read before the failure stays: the root OBX of the last case.
  EXPECT_EQ(Reader.GetArchetypeIDCount(), 1);
  EXPECT_THROW(Read({kReaderMSH, kReaderOBR, RootOBX("1"), ValueOBX("1.0.2")}), EListError);
  // A position beyond any real tree is refused before its gap is filled.
  ExpectRaises<EListError>(
      [&] {
        Read({kReaderMSH, kReaderOBR, RootOBX("1"), ValueOBX("1.2000000000")});
      },
      "Sub-ID position out of range (2000000000)");
  Read({kReaderMSH, kReaderOBR, RootOBX("1"), ValueOBX("1.9999")});
  EXPECT_EQ(Reader.GetNode(0)->GetChild(0)->Count(), 9999);
  // Gaps add up over components and OBX: a reading stops before they exceed the limit, and the
  // count starts again with the next reading.
  std::vector<std::string> wide = {kReaderMSH, kReaderOBR, RootOBX("1")};
  for (int k = 0; k < 11; ++k)
    wide.push_back(ValueOBX("1.9999." + std::to_string(k + 1) + ".9999.1"));
  ExpectRaises<EListError>([&] { Read(wide); }, "Sub-IDs leave more than 100000 positions unfilled");
  EXPECT_EQ(Reader.GetNode(0)->GetChild(0)->Count(), 9999);
  wide.resize(3 + 4);
  Read(wide);
  const TArchetypeNode* branches = Reader.GetNode(0)->GetChild(0)->GetChild(9998);
  ASSERT_EQ(branches->Count(), 4);
  EXPECT_EQ(branches->GetChild(3)->Count(), 9999);
  // A message that does not begin with its MSH (as one built segment by segment may).
  THL7ComboBase built;
  built.AddSegment("PID");
  built.AddSegment("OBR");
  TArchetypedMessageReader headless;
  ExpectRaisesPrefix<EAssertionFailed>([&] { headless.ReadHL7Message(built.HL7Decoder()); },
                                       "Expecting MSH but found PID");
  EXPECT_EQ(headless.Count(), 0);
  // A message without segments gives no tree.
  TArchetypedMessageReader empty;
  THL7ComboBase nothing;
  empty.ReadHL7Message(nothing.HL7Decoder());
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_THROW(empty.GetNode(0), EAssertionFailed);
  EXPECT_FALSE(empty.GetPID());
}

}  // namespace
}  // namespace halyard
