/*
 * Checks the reference section constraint, a coded value limited to a list of term or constraint
 * codes: which panel and data class names it reports, and how it reads and writes XML, JSON, ADL
 * and a mind map. The fixture builds one archetype whose ontology gives the codes their meaning,
 * and the tests create sections against it. What a code is bound to matters as much as the code
 * itself, so expected results lean on the bindings made in SetUp. Panel choice also depends on a
 * SNOMED data check held at class level, which tests set and TearDown clears.
 */
#include "archetype/ConstraintsCoded.h"

#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "ConstraintTestSupport.h"
#include "archetype/ArchetypeConstraintDefinitions.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "core/Exception.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebTerminologyParser.h"

namespace halyard {
namespace {

// A reference section of an archetype whose ontology defines two local terms and binds four
// constraint codes to SNOMED-CT queries.
class ReferenceSectionTest : public ArchetypeTest {
 protected:
  void SetUp() override {
    ArchetypeTest::SetUp();
    RegisterTerminology();
    Archetype = Doc->Add("a");
    TTermDefinitionManager& terms = Archetype->Ontology().TerminologyDefinition();
    terms.AddTermDefinition("at0001", "en", "Left", "Left arm", "", "");
    terms.AddTermDefinition("at0002", "en", "Right", "Right arm", "", "");
    TConstraintDefinitionManager& constraints = Archetype->Ontology().ConstraintDefinition();
    // Each binding takes a different form, because the panel test tells them apart by the bound
    // text: a table prefix, two other prefixes, a child query and a relation query. No binding is
    // made for ac0099, which that test uses as the code without a query.
    constraints.AddConstraintBinding("ac0001", "SNOMED-CT", "HL7TABLE-0078");
    constraints.AddConstraintBinding("ac0002", "SNOMED-CT", "SM-123");
    constraints.AddConstraintBinding("ac0003", "SNOMED-CT", "SMF-body");
    constraints.AddConstraintBinding("ac0004", "SNOMED-CT", "child of [73211009]");
    constraints.AddConstraintBinding("ac0005", "SNOMED-CT",
                                     "has relation [rlFindingSite] with target [123037004]");
    // The word after the closing bracket keeps this query from parsing; the panel test expects an
    // exception from it.
    constraints.AddConstraintBinding("ac0006", "SNOMED-CT", "child of [73211009] child");
  }
  void TearDown() override {
    // The check is static and would otherwise carry over into whichever test runs next in the
    // process.
    TReferenceSectionData::SetSnomedDataCheck(nullptr);
    ReleaseTerminologyReader();
    ArchetypeTest::TearDown();
  }
  // Every call replaces Constraint and so destroys the section made before; a reference from an
  // earlier call must not be used after the next one. The cast relies on mtReferenceSection
  // creating a TReferenceSectionData.
  TReferenceSectionData& Section(std::initializer_list<const char*> choices) {
    Constraint = MakeConstraint(TcADLMatchType::mtReferenceSection, Archetype);
    auto& section = static_cast<TReferenceSectionData&>(*Constraint);
    for (const char* choice : choices) section.Choices().Add(choice);
    return section;
  }
  void SnomedHasData(bool value) {
    // The flag is captured by value, since the stored function is called after this method has
    // returned.
    TReferenceSectionData::SetSnomedDataCheck([value] { return value; });
  }

  TRef<IArchetypeCollection> Doc = TArchetypeCollection::Create();
  TArchetype* Archetype = nullptr;
  // Declared after Doc, so it is destroyed first, before the collection its archetype was added
  // to.
  std::unique_ptr<TDomainDataType> Constraint;
};

// The table varies one input at a time where it can. For ac0002 the data flag alone moves the
// panel from TSimpleSnomedArchetypePanel to TSQLiteSnomedArchetypePanel, while the data class
// stays TSnomedArchetypeData. For the two local codes the style alone selects the radio panel.
TEST_F(ReferenceSectionTest, PanelAndDataClassFollowTheChoices) {
  struct Case {
    std::vector<const char*> choices;
    TCodeDisplayStyle style;
    bool snomedData;
    const char* editor;
    const char* dataModel;
  } cases[] = {
      {{}, TCodeDisplayStyle::dsList, true, "TSnomedArchetypePanel", "TSnomedArchetypeData"},
      {{"at0001", "at0002"}, TCodeDisplayStyle::dsList, false, "TReferenceSectionArchetypePanel",
       "TReferenceSectionArchetypeData"},
      {{"at0001", "at0002"}, TCodeDisplayStyle::dsRadioHorizontal, false,
       "TReferenceSectionRadioArchetypePanel", "TReferenceSectionArchetypeData"},
      // One local choice is local for the panel but not for the data class.
      {{"at0001"}, TCodeDisplayStyle::dsList, false, "TReferenceSectionArchetypePanel",
       "TSnomedArchetypeData"},
      {{"ac0001"}, TCodeDisplayStyle::dsList, false, "TReferenceSectionHL7TableArchetypePanel",
       "TReferenceSectionHL7TableArchetypeData"},
      {{"ac0002"}, TCodeDisplayStyle::dsList, false, "TSimpleSnomedArchetypePanel",
       "TSnomedArchetypeData"},
      {{"ac0002"}, TCodeDisplayStyle::dsList, true, "TSQLiteSnomedArchetypePanel",
       "TSnomedArchetypeData"},
      {{"ac0003"}, TCodeDisplayStyle::dsList, true, "TFragmentSnomedArchetypePanel",
       "TSnomedArchetypeData"},
      {{"ac0004"}, TCodeDisplayStyle::dsList, false, "TSnomedArchetypePanel",
       "TSnomedArchetypeData"},
      {{"ac0004"}, TCodeDisplayStyle::dsList, true, "TSQLiteSnomedArchetypePanel",
       "TSnomedArchetypeData"},
      {{"ac0005"}, TCodeDisplayStyle::dsList, true, "TSnomedArchetypePanel",
       "TSnomedArchetypeData"},
      // A constraint code without a query.
      {{"ac0099"}, TCodeDisplayStyle::dsList, true, "TSQLiteSnomedArchetypePanel",
       "TSnomedArchetypeData"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choices.empty() ? "none" : c.choices[0]) +
                 (c.snomedData ? " with data" : " without data"));
    TReferenceSectionData& section = Section({});
    // Choices are added here because an initializer_list parameter cannot be filled from a vector.
    for (const char* choice : c.choices) section.Choices().Add(choice);
    section.SetDisplayStyle(c.style);
    SnomedHasData(c.snomedData);
    EXPECT_EQ(section.EditorClassName(), c.editor);
    EXPECT_EQ(section.DataModelClassName(), c.dataModel);
  }
  // A query that does not parse fails with the reader's error.
  SnomedHasData(true);
  TReferenceSectionData& bad = Section({"ac0006"});
  EXPECT_THROW(bad.EditorClassName(), Exception);
}

TEST_F(ReferenceSectionTest, DisplayStyleInCapitalsAndKeptChoices) {
  // This code has no term in the ontology; it only marks the list, to show whether a load touches
  // it.
  TReferenceSectionData& section = Section({"at0009"});
  LoadConstraintXML(section, "<referenceSection displayStyle=\"DSRADIO\" allowTextValue=\"1\">"
                             "<displayValueLow>low  </displayValueLow></referenceSection>");
  EXPECT_EQ(section.DisplayStyle(), TCodeDisplayStyle::dsRadio);
  EXPECT_TRUE(section.AllowTextValue());
  // The XML had no choices element, so the earlier choice survives; the absent defaultIndex
  // likewise reads as -1.
  EXPECT_EQ(section.Choices().CommaText(), "at0009");
  EXPECT_EQ(section.DefaultIndex(), -1);
  EXPECT_EQ(section.DisplayValueLow(), "low  ");
  EXPECT_EQ(section.EditorClassName(), "TReferenceSectionRadioArchetypePanel");
  LoadConstraintXML(section, "<referenceSection displayStyle=\"dsNone\"><choices><item> at0001 "
                             "</item><other>at0002</other></choices></referenceSection>");
  EXPECT_EQ(section.DisplayStyle(), TCodeDisplayStyle::dsList);
  // A choices element replaces the list instead of adding to it: at0009 is gone. Item text is
  // trimmed, and a child counts whatever its element name.
  EXPECT_EQ(section.Choices().CommaText(), "at0001,at0002");
}

TEST_F(ReferenceSectionTest, XMLAndJSONRoundTrips) {
  const std::string xml =
      "<DataElement><referenceSection displayStyle=\"dsRadioHorizontal\" allowTextValue=\"true\">"
      "<HL7Datatypes>CE</HL7Datatypes><choices><item>at0001</item><item>at0002</item></choices>"
      "<defaultIndex>1</defaultIndex><displayValueLow>lo</displayValueLow>"
      "<displayValueMid>mid</displayValueMid><displayValueHigh>hi</displayValueHigh>"
      "</referenceSection></DataElement>";
  TReferenceSectionData& section = Section({});
  // Cuts off the outer element, which LoadConstraintXML adds again: the opening tag has 13
  // characters and the closing tag 14, hence 27 in all.
  LoadConstraintXML(section, xml.substr(13, xml.size() - 27));
  EXPECT_EQ(ConstraintXML(section), xml);
  const std::string json = ConstraintJSON(section);
  EXPECT_EQ(json,
            "{\"referenceSection\":{\"HL7Datatypes\":[\"CE\"],\"displayStyle\":"
            "\"dsRadioHorizontal\",\"allowTextValue\":true,\"choices\":[\"at0001\",\"at0002\"],"
            "\"defaultIndex\":1,\"displayValueLow\":\"lo\",\"displayValueMid\":\"mid\","
            "\"displayValueHigh\":\"hi\"}}");
  // A fresh constraint, so whatever the final XML contains must have come through the JSON.
  auto back = MakeConstraint(TcADLMatchType::mtReferenceSection, Archetype);
  LoadConstraintJSON(*back, json);
  EXPECT_EQ(ConstraintXML(*back), xml);
}

// With index 1 the last choice ends in a semicolon and at0002 is repeated as the assumed value
// before the bracket closes. With -1, or with 2 for two choices, the bracket closes right after
// the last choice.
TEST_F(ReferenceSectionTest, ADLClauseWithTermTexts) {
  struct Case {
    int defaultIndex;
    const char* expected;
  } cases[] = {
      {1,
       "\tvalue matches {\n\t\tCODED_TEXT matches {\n\t\t\tcode matches {\n\t\t\t\t[local::\n"
       "\t\t\t\tat0001,   -- Left\n\t\t\t\tat0002;   -- Right\n"
       "\t\t\t\tat0002]   -- assumed value\n\t\t\t}\n\t\t}\n\t}\n"},
      {-1,
       "\tvalue matches {\n\t\tCODED_TEXT matches {\n\t\t\tcode matches {\n\t\t\t\t[local::\n"
       "\t\t\t\tat0001,   -- Left\n\t\t\t\tat0002]   -- Right\n\t\t\t}\n\t\t}\n\t}\n"},
      // An index past the choices names no assumed value.
      {2,
       "\tvalue matches {\n\t\tCODED_TEXT matches {\n\t\t\tcode matches {\n\t\t\t\t[local::\n"
       "\t\t\t\tat0001,   -- Left\n\t\t\t\tat0002]   -- Right\n\t\t\t}\n\t\t}\n\t}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultIndex);
    TReferenceSectionData& section = Section({"at0001", "at0002"});
    section.SetDefaultIndex(c.defaultIndex);
    EXPECT_EQ(ConstraintADL(section, 1), c.expected);
  }
  EXPECT_EQ(ConstraintADL(Section({}), 0),
            "value matches {\n\tCODED_TEXT matches {\n\t\tcode matches {\n\t\t\t[local::\n"
            "\t\t\t]\n\t\t}\n\t}\n}\n");
  // A term over several lines stays on its code's line: the comment ends at the line's end.
  Archetype->Ontology().TerminologyDefinition().AddTermDefinition("at0003", "en", "Upper\r\narm\n",
                                                                  "", "", "");
  // Each line break character becomes one space: CR and LF give the two spaces before "arm", the
  // final LF the one after it.
  EXPECT_EQ(ConstraintADL(Section({"at0003"}), 0),
            "value matches {\n\tCODED_TEXT matches {\n\t\tcode matches {\n\t\t\t[local::\n"
            "\t\t\tat0003]   -- Upper  arm \n\t\t}\n\t}\n}\n");
}

TEST_F(ReferenceSectionTest, MindMapNamesLocalTermsAndConstraints) {
  TReferenceSectionData& section = Section({"at0001", "ac0002"});
  TXMLNode parent("map");
  TXMLNode* node = section.SaveAsMindMap(&parent);
  EXPECT_EQ(node->GetAttributeByName("TEXT"), "ReferenceSectionData");
  ASSERT_EQ(node->Nodes()->ElementCount(), 2);
  // A local term is labelled with its description, "Left arm", not its text "Left"; a constraint
  // code appears as the bare code without its bound query.
  EXPECT_EQ(node->Nodes()->GetElement(0)->GetAttributeByName("TEXT"), "Left arm (at0001)");
  EXPECT_EQ(node->Nodes()->GetElement(1)->GetAttributeByName("TEXT"), "Constraint \"ac0002\"");
  EXPECT_NE(node->GetAttributeByName("ID"), node->Nodes()->GetElement(0)->GetAttributeByName("ID"));
}

}  // namespace
}  // namespace halyard
