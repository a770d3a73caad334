// The archetype as a table (the flattened list) and as a mind-map outline.
#include "archetype/ArchetypeFlattened.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeGroups.h"
#include "core/Exception.h"

namespace halyard {
namespace {

// An entry holding one of each kind of group row, elements that cannot occur or repeat from 25
// up, a group that cannot occur, and groups that add no row of their own.
constexpr const char* kFlatArchetype = R"(
<archetype useage="openEHR" published="true">
  <concept><identifier>openEHR-EHR-OBSERVATION.flat.v1</identifier><text>Flat</text></concept>
  <definition>
    <DataGroup openEHR="ENTRY" id="at0000" minOccur="0" maxOccur="3">
      <DataGroup openEHR="SECTION" id="at0001" minOccur="0" maxOccur="1">
        <DataElement openEHR="ELEMENT" id="at0002" elementType="mtQuantity" minOccur="1" maxOccur="25"/>
        <DataElement openEHR="ELEMENT" id="at0003" elementType="mtString" minOccur="0" maxOccur="0"/>
      </DataGroup>
      <DataGroup openEHR="CLUSTER" id="at0004" minOccur="0" maxOccur="20">
        <DataElement openEHR="ELEMENT" id="at0005" elementType="mtBoolean" minOccur="1" maxOccur="1"/>
      </DataGroup>
      <DataGroup openEHR="items" id="at0006" structural="true" minOccur="1" maxOccur="5">
        <DataElement openEHR="ELEMENT" id="at0007" elementType="mtString"/>
      </DataGroup>
      <DataGroup openEHR="HISTORY" id="at0008" structural="true">
        <DataElement openEHR="ELEMENT" id="at0009" elementType="mtString"/>
      </DataGroup>
      <DataGroup openEHR="CLUSTER" id="at0010" minOccur="0" maxOccur="0">
        <DataElement openEHR="ELEMENT" id="at0011" elementType="mtString"/>
      </DataGroup>
      <DataGroup openEHR="CLUSTER">
        <DataElement openEHR="ELEMENT" id="at0012" elementType="mtCount"/>
      </DataGroup>
    </DataGroup>
  </definition>
  <ontology>
    <termDefinitions>
      <termDefinition language="en">
        <item localCode="at0000"><text>Panel</text></item>
        <item localCode="at0001"><text>Results</text></item>
        <item localCode="at0002"><text>Rate</text></item>
        <item localCode="at0004"><text>Readings</text></item>
        <item localCode="at0005"><text>Fasting</text></item>
        <item localCode="at0006"><text>Entries</text></item>
        <item localCode="at0009"><text>Note</text></item>
        <item localCode="at0012"><text>Count</text></item>
      </termDefinition>
    </termDefinitions>
    <termBindings>
      <termBinding terminology="LN"><binding localCode="at0002" targetCode="2951-2"/></termBinding>
      <termBinding terminology="SCT"><binding localCode="at0002" targetCode="1111"/></termBinding>
      <termBinding terminology="SNOMED-CT"><binding localCode="at0002" targetCode="2222"/></termBinding>
      <termBinding terminology="ZIDU LIM ID"><binding localCode="at0002" targetCode="LIM7"/></termBinding>
      <termBinding terminology="HL7V2"><binding localCode="at0002" targetCode="NA"/></termBinding>
      <termBinding terminology="OTHER"><binding localCode="at0002" targetCode="X"/></termBinding>
      <termBinding terminology="LN"><binding localCode="at0000" targetCode="9999-9"/></termBinding>
    </termBindings>
  </ontology>
</archetype>)";

struct FlatRow {
  std::string SubID, LocalCode, DisplayName, Occurrences, Datatype, HL7V2Type, LOINC, Snomed, LIM,
      HL7V2;
  bool Structural;
};

std::vector<FlatRow> Rows(const TRef<IFlattenedList>& list) {
  std::vector<FlatRow> rows;
  for (int i = 0; i < list->count(); ++i) {
    TRef<IFlattenedView> r = list->GetItem(i);
    rows.push_back({r->GetSubID(), r->GetLocalCode(), r->GetDisplayName(), r->GetOccurrences(),
                    r->GetDatatype(), r->GetHL7V2Type(), r->GetLOINCCode(), r->GetSnomedCode(),
                    r->GetLIMMapping(), r->GetHL7V2Mapping(), r->GetStructural()});
  }
  return rows;
}

std::string RowsText(const std::vector<FlatRow>& rows) {
  std::string text;
  for (const FlatRow& r : rows)
    text += "{\"" + r.SubID + "\", \"" + r.LocalCode + "\", \"" + r.DisplayName + "\", \"" +
            r.Occurrences + "\", \"" + r.Datatype + "\", \"" + r.HL7V2Type + "\", \"" + r.LOINC +
            "\", \"" + r.Snomed + "\", \"" + r.LIM + "\", \"" + r.HL7V2 + "\", " +
            (r.Structural ? "true" : "false") + "}\n";
  return text;
}

void ExpectRows(const std::vector<FlatRow>& actual, const std::vector<FlatRow>& expected) {
  SCOPED_TRACE(RowsText(actual));
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const FlatRow& a = actual[i];
    const FlatRow& e = expected[i];
    SCOPED_TRACE("row " + std::to_string(i) + " " + e.SubID);
    EXPECT_EQ(a.SubID, e.SubID);
    EXPECT_EQ(a.LocalCode, e.LocalCode);
    EXPECT_EQ(a.DisplayName, e.DisplayName);
    EXPECT_EQ(a.Occurrences, e.Occurrences);
    EXPECT_EQ(a.Datatype, e.Datatype);
    EXPECT_EQ(a.HL7V2Type, e.HL7V2Type);
    EXPECT_EQ(a.LOINC, e.LOINC);
    EXPECT_EQ(a.Snomed, e.Snomed);
    EXPECT_EQ(a.LIM, e.LIM);
    EXPECT_EQ(a.HL7V2, e.HL7V2);
    EXPECT_EQ(a.Structural, e.Structural);
  }
}

class ArchetypeFlattenedTest : public ArchetypeTest {};

TEST_F(ArchetypeFlattenedTest, RowsOfEveryKindOutliveTheArchetype) {
  TRef<IFlattenedList> list;
  {
    TRef<IArchetypeCollection> doc = FromArchetypes(kFlatArchetype);
    list = doc->GetArchetype(0)->asFlattenedList();
  }
  const std::string entry = "<root>.RepeatOf[ENTRY -- Panel]";
  const std::string cluster = entry + ".2.RepeatOf[CLUSTER -- Readings]";
  const std::string entries = entry + ".3.RepeatOf[items -- Entries]";
  ExpectRows(
      Rows(list),
      {
          // The entry's fixed texts replace its own multiplicity and LOINC binding.
          {entry, "at0000", "Panel", "1", "ENTRY", "RP", "60572-5", "", "", "", false},
          {entry + ".1", "at0001", "Results", "0..1", "SECTION", "CWE", "70949-3", "", "", "", false},
          // 1..25 repeats: "*"; of "SCT" and "SNOMED-CT" the last in list order stands.
          {entry + ".1.1.RepeatOf[ELEMENT -- Rate]", "at0002", "Rate", "1..*", "PHYSICALQUANTITY",
           "NM", "2951-2", "2222", "LIM7", "NA", false},
          {cluster, "at0004", "Readings", "0..*", "COLLECTION", "CWE", "", "", "", "", false},
          {cluster + ".1", "at0005", "Fasting", "1..1", "BOOLEAN", "CWE", "", "", "", "", false},
          {entries, "at0006", "Entries", "1..5", "STRUCTURAL", "-", "", "", "", "", true},
          {entries + ".1", "at0007", "", "1..1", "STRING", "ST", "", "", "", "", false},
          // A group without a row hands its children the path it was given.
          {entry + ".1", "at0009", "Note", "1..1", "STRING", "ST", "", "", "", "", false},
          {entry + ".1", "at0012", "Count", "1..1", "INTEGER", "NM", "", "", "", "", false},
      });
  EXPECT_THROW(list->GetItem(9), EListError);
  EXPECT_THROW(list->GetItem(-1), EListError);
}

TEST_F(ArchetypeFlattenedTest, ReferencesAreFlattenedAsBorrowedNodes) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  doc->LoadFromFile(ArchetypeFixture("definition_tree.xml"));
  TArchetype* pulse = doc->ArchetypeByName("openEHR-EHR-OBSERVATION.pulse.v1");
  ASSERT_NE(pulse, nullptr);
  auto* root = static_cast<TDataGroup*>(pulse->Definition().RootNode()->DataItem(0));
  TDataItem* borrowed = root->DataItem(2)->DeReference();
  ASSERT_NE(borrowed, root->DataItem(2));
  ASSERT_EQ(borrowed->TempParent(), root);

  const std::string event = "<root>.1.RepeatOf[EVENT -- Any event]";
  const std::vector<FlatRow> eventRows = {
      {event, "at0002", "Any event", "0..5", "COLLECTION", "CWE", "", "", "", "", false},
      {event + ".1", "at0003", "Rate", "1..1", "PHYSICALQUANTITY", "NM", "", "", "", "", false},
      {event + ".2", "at0004", "", "1..1", "BOOLEAN", "CWE", "", "", "", "", false},
  };
  std::vector<FlatRow> expected = {
      {"<root>", "at0000", "Pulse", "1..1", "SECTION", "CWE", "70949-3", "", "", "", false}};
  expected.insert(expected.end(), eventRows.begin(), eventRows.end());
  expected.push_back({"<root>.1", "at0005", "", "1..1", "STRING", "ST", "", "", "", "", false});
  // The used node and the used archetype's root stand at position 1 of the group that borrows
  // them; their children have their own positions below.
  expected.insert(expected.end(), eventRows.begin(), eventRows.end());
  expected.push_back({"<root>.1", "at0000", "", "1..1", "SECTION", "CWE", "70949-3", "", "", "",
                      false});
  expected.push_back({"<root>.1.1", "at0001", "", "1..1", "STRING", "ST", "", "", "", "", false});
  // An allow-archetype slot stands for itself.
  expected.push_back({"<root>.5", "at0008", "", "1..1", "NULL", "FT", "", "", "", "", false});
  ExpectRows(Rows(pulse->asFlattenedList()), expected);
  // The walk gives back what it borrowed.
  EXPECT_EQ(borrowed->TempParent(), nullptr);
}

TEST_F(ArchetypeFlattenedTest, EmptyDefinitionAndFailingWalk) {
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><concept><identifier>a.v1</identifier></concept><definition/></archetype>");
  EXPECT_EQ(doc->GetArchetype(0)->asFlattenedList()->count(), 0);

  // A term look-up without an archetype fails: the rows so far stay and the node being visited
  // has no borrowed parent afterwards.
  TDataGroup group(nullptr, nullptr);
  group.addDataItem(group.NewElement());
  TDataItem* failing = group.DataItem(group.addDataItem(group.NewElement()));
  failing->SetLocalCode("at0001");
  failing->SetTempParent(&group);
  TFlattenedList list;
  EXPECT_THROW(group.AddToFlattenedList(list, ""), EAssertionFailed);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.GetItem(0)->GetSubID(), "<root>");
  EXPECT_EQ(list.GetItem(0)->GetDatatype(), "STRING");
  EXPECT_EQ(list.GetItem(1)->GetSubID(), "");
  EXPECT_EQ(failing->TempParent(), nullptr);
}

TEST(ArchetypeFlattenedOccurrences, Texts) {
  struct Case {
    int low, high;
    const char* text;
  };
  for (const Case& c : {Case{0, 1, "0..1"}, Case{1, 19, "1..19"}, Case{0, 20, "0..*"},
                        Case{1, 25, "1..*"}, Case{2147483647, 3, "*..3"},
                        Case{0, 2147483647, "0..*"}}) {
    EXPECT_EQ(FlattenedOccurrenceText(c.low, c.high), c.text) << c.low << " " << c.high;
  }
}

// The mind map with every generated "ID" replaced by "#".
std::string MindMapText(TADLBase& node) {
  TXMLNode scratch("map");
  node.SaveAsMindMap(&scratch);
  return std::regex_replace(scratch.innerHTML(), std::regex("ID=\"[0-9A-F-]{36}\""), "ID=\"#\"");
}

TEST_F(ArchetypeFlattenedTest, MindMapOfASmallTree) {
  TRef<IArchetypeCollection> doc = FromArchetypes(R"(
<archetype>
  <concept><identifier>openEHR-EHR-OBSERVATION.mind.v1</identifier></concept>
  <definition>
    <DataGroup openEHR="OBSERVATION" id="at0000">
      <DataGroup openEHR="items">
        <DataElement openEHR="ELEMENT" id="at0001" elementType="mtString" minOccur="1" maxOccur="20"
                     referenceRange="1-5" assumedValue="at0002">
          <isVisible><constraint language="gello">true</constraint></isVisible>
        </DataElement>
      </DataGroup>
      <DataElement openEHR="ELEMENT" elementType="mtBoolean" minOccur="0" maxOccur="0">
        <onRefRange><constraint language="gello">'1-2'</constraint></onRefRange>
        <isCalculated><constraint language="gello">true</constraint></isCalculated>
      </DataElement>
    </DataGroup>
  </definition>
  <ontology>
    <termDefinitions><termDefinition language="en">
      <item localCode="at0000"><text>Mind</text></item>
      <item localCode="at0001"><text>Rate</text></item>
      <item localCode="at0002"><text>Normal</text><description>Normal rate</description></item>
    </termDefinition></termDefinitions>
    <termBindings>
      <termBinding terminology="LN"><binding localCode="at0001" targetCode="8867-4"/></termBinding>
    </termBindings>
  </ontology>
</archetype>)");
  const std::string grey = " COLOR=\"#999999\"";
  const std::string expected =
      "<node ID=\"#\" TEXT=\"OBSERVATION -- Mind\" STYLE=\"bubble\">"
      "<node ID=\"#\" TEXT=\"items\" STYLE=\"fork\">"
      "<node ID=\"#\" TEXT=\"ELEMENT -- Rate\" FOLDED=\"true\" STYLE=\"bubble\">"
      "<node ID=\"#\" TEXT=\"Datatype\" STYLE=\"fork\"><node ID=\"#\" TEXT=\"StringData\" /></node>"
      "<node ID=\"#\" TEXT=\"Occurences\" STYLE=\"fork\">"
      "<node ID=\"#\" TEXT=\"1..*\" STYLE=\"fork\" /></node>"
      "<node ID=\"#\" TEXT=\"Reference range\" STYLE=\"fork\">"
      "<node ID=\"#\" TEXT=\"1-5\" STYLE=\"fork\" /></node>"
      "<node ID=\"#\" TEXT=\"isVisible uses GELLO\" STYLE=\"fork\" />"
      "<node ID=\"#\" TEXT=\"Terminology\" STYLE=\"fork\">"
      "<node ID=\"#\" TEXT=\"Local::at0001\" STYLE=\"fork\" />"
      "<node ID=\"#\" TEXT=\"LN::8867-4\" STYLE=\"fork\" /></node>"
      "<node ID=\"#\" TEXT=\"Assumed Value::Normal rate (at0002)\" STYLE=\"fork\" />"
      "</node></node>"
      // An element that cannot occur is grey throughout; a rule gives its reference range.
      "<node ID=\"#\" TEXT=\"ELEMENT -- uncoded\" FOLDED=\"true\" STYLE=\"bubble\"" + grey + ">"
      "<node ID=\"#\" TEXT=\"Datatype\" STYLE=\"fork\"" + grey + ">"
      "<node ID=\"#\" TEXT=\"BooleanData\"" + grey + " /></node>"
      "<node ID=\"#\" TEXT=\"Occurences\" STYLE=\"fork\"" + grey + ">"
      "<node ID=\"#\" TEXT=\"0..0\" STYLE=\"fork\"" + grey + " /></node>"
      "<node ID=\"#\" TEXT=\"Reference range\" STYLE=\"fork\"" + grey + ">"
      "<node ID=\"#\" TEXT=\"Uses GELLO\" STYLE=\"fork\"" + grey + " /></node>"
      "<node ID=\"#\" TEXT=\"isCalculated uses GELLO\" STYLE=\"fork\"" + grey + " />"
      "</node>"
      "<icon BUILTIN=\"attach\" /></node>";
  EXPECT_EQ(MindMapText(*doc->GetArchetype(0)), expected);
}

}  // namespace
}  // namespace halyard
