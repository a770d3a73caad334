// The program's template library: every template gives its map, written back it gives its own
// text, and the library serves the messages it is meant for.
#include <gtest/gtest.h>

#include <fstream>

#include "hl7/HL7MapFixtures.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/structures/HL7Map.h"
#include "hl7/structures/HL7MapList.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/RegisterHL7.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

struct TLibraryRow {
  std::string Name;
  std::string Map;
};

// tests/hl7/data/MessageMaps.tsv: every template of the library with its map, in order.
std::vector<TLibraryRow> LibraryTable() {
  std::string path = HALYARD_HL7_TEST_DIR;
  path += "/data/MessageMaps.tsv";
  std::ifstream file(path);
  std::vector<TLibraryRow> rows;
  std::string line;
  bool header = true;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::size_t tab = line.find('\t');
    rows.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return rows;
}

TStringList LibraryLines() {
  TStringList lines;
  lines.SetText(MessageMapResource());
  return lines;
}

class HL7MapLibraryTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
    Map.SetAllTemplates(LibraryLines());
  }
  THL7MsgTranslator& Message(const std::string& segments) {
    std::string text;
    for (const std::string& name : Words(segments))
      text += (name == "MSH" ? std::string("MSH|^~\\&|A") : name + "|1") + "\r";
    Container.HL7Message().SetHL7MessageString(text);
    return Container.HL7Decoder();
  }

  THL7Map Map;
  THL7ComboBase Container;
};

TEST_F(HL7MapLibraryTest, HoldsTheTemplatesInOrder) {
  std::vector<std::string> headers;
  for (const std::string& line : LibraryLines())
    if (line.starts_with("$$$")) headers.push_back(line.substr(3));
  std::vector<std::string> expected;
  for (const TLibraryRow& row : LibraryTable()) expected.push_back(row.Name);
  ASSERT_EQ(expected.size(), 101u);
  EXPECT_EQ(headers, expected);
}

TEST_F(HL7MapLibraryTest, EveryTemplateGivesItsMapAndWritesBackAsStored) {
  for (const TLibraryRow& row : LibraryTable()) {
    if (row.Name == "REF_I12" || row.Name == "ORU__v2.1") continue;
    SCOPED_TRACE(row.Name);
    Map.SetTemplateName(row.Name);
    EXPECT_EQ(MapNotation(*Map.MapRoot().MapRoot()), row.Map);
    TebMapList written;
    written.ReadfromMapRoot(Map.MapRoot());
    EXPECT_TRUE(written.Equals(Map.CurrentTemplate())) << written.Text();
  }
}

TEST_F(HL7MapLibraryTest, KeepsTheVersionTwoOneResultTemplateAsWritten) {
  TStringList lines = LibraryLines();
  int header = lines.IndexOf("$$$ORU__v2.1");
  ASSERT_GE(header, 0);
  const std::vector<std::string> expected = {
      "MSH", "MSA", "{ ", "    [", "\t    PID", "        [{NTE}]", "        [PV1] ", "    ]",
      "    {", "        [ORC]", "        OBR", "        {[NTE]}", "        {[OBX]",
      "            {[NTE]}", "        }", "    }", "} ", "[DSC]"};
  std::vector<std::string> stored;
  for (int i = header + 1; i < lines.Count(); ++i) stored.push_back(lines.Get(i));
  EXPECT_EQ(stored, expected);
  // The referral name has a header and no lines.
  int referral = lines.IndexOf("$$$REF_I12");
  ASSERT_GE(referral, 0);
  EXPECT_TRUE(lines.Get(referral + 1).starts_with("$$$"));
}

TEST_F(HL7MapLibraryTest, ServesTheMessagesItIsMeantFor) {
  Map.ReadMessage("ORU_R01_v2.3", Message("MSH PID OBR OBX OBX"));
  EXPECT_EQ(Map.HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=1"), 4);

  Map.ReadMessage("SPQ_Z03", Message("MSH SPR"));
  EXPECT_EQ(Map.HL7SegmentIndex("SPR"), 1);
  ExpectRaises<EHL7MesMapException>([&] { Map.ReadMessage("SPQ_Z03", Message("MSH SPR RDF")); },
                                    "Invalid Segment: RDF at index 2");

  Map.ReadMessage("MFN_M06", Message("MSH MFI MFE ZDS MFE ZDS ZRT"));
  EXPECT_EQ(Map.HL7SegmentCount("REPEAT1"), 2);
  EXPECT_EQ(Map.HL7SegmentIndex("REPEAT1=1,ZRT"), 6);

  Map.ReadMessage("MFK_Z07", Message("MSH MSA MFI MFA OBX MFA"));
  EXPECT_EQ(Map.HL7SegmentIndex("MFA=0,OBX"), 4);
  EXPECT_EQ(Map.HL7SegmentCount("MFA"), 2);
}

TEST_F(HL7MapLibraryTest, ReadsTheVersionTwoOneResultsWithTheStructureReader) {
  Map.ReadMessage("ORU__v2.1", Message("MSH MSA PID OBR OBX NTE OBX ORC OBR OBX DSC"));
  EXPECT_TRUE(Map.UseFullParser());
  EXPECT_EQ(Map.FullParserStoppedAt(), -1);
  struct Case {
    const char* Position;
    std::int32_t Index;
  };
  const Case cases[] = {
      {"REPEAT1=0,PID=0", 2},
      {"REPEAT1=0,REPEAT2=0,OBR=0", 3},
      {"REPEAT1=0,REPEAT2=0,REPEAT3=1,OBX=0", 6},
      {"REPEAT1=0,REPEAT2=1,ORC=0", 7},
      {"REPEAT1=0,REPEAT2=1,OBR=0", 8},
      {"DSC", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position);
    EXPECT_EQ(Map.HL7SegmentIndex(c.Position), c.Index);
  }
  EXPECT_EQ(Map.HL7SegmentCount("REPEAT1=0,REPEAT2"), 2);
  EXPECT_EQ(Map.HL7SegmentCount("REPEAT1=0,REPEAT2=0,REPEAT3"), 2);
}

}  // namespace
}  // namespace halyard
