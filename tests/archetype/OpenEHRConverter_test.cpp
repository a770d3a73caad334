/*
 * Checks the conversion of openEHR ADL into the native archetype XML, from a single leaf
 * constraint up to whole documents that are saved and loaded again. The input is a fixture file, a
 * small generated cluster or an archetype built in memory; NewOpenEHRToXML() turns it into a
 * TXMLDoc, or into a loaded collection. Tests then walk the XML node by node, or compare saved
 * text with the text saved after reloading. OpenEHRObservation converts one blood-pressure fixture
 * afresh for each of its tests, so they share expectations about that file but no state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype/OpenEHRConverter.h"
#include "archetype/adl/ADLParse.h"
#include "core/Exception.h"
#include "support/TestHelpers.h"
#include "ArchetypeTestSupport.h"

namespace halyard {
namespace {

// Opened as binary so that line ends and stray bytes reach the parser as they are in the file. A
// file that cannot be opened gives an empty string, not an exception, so a wrong name shows up
// later, in the parser or in a search of the text.
std::string ReadOpenEHRFixture(const std::string& name) {
  std::ifstream in(std::string(HALYARD_ARCHETYPE_DATA) + "/../adl/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks one level down only and keeps document order, which the tests rely on when they index the
// result. A null node or one without a node list gives an empty vector, so a lookup can be passed
// in directly and the size check that follows reports its absence.
std::vector<TXMLNode*> ChildElements(const TXMLNode* node, const std::string& name) {
  std::vector<TXMLNode*> found;
  if (!node || !node->Nodes()) return found;
  for (int i = 0; i < node->Nodes()->Count(); ++i) {
    TXMLNode* child = node->Nodes()->Items(i);
    if (child->IsElement() && child->Name() == name) found.push_back(child);
  }
  return found;
}

// The first element, depth first, of that name whose attribute has that value.
TXMLNode* FindOpenEHRElement(TXMLNode* node, const std::string& name, const std::string& attribute,
                             const std::string& value) {
  // The node itself is tested before its children, so an outer match wins over one nested in it.
  // The node passed in must not be null; only the result may be.
  if (node->Name() == name && node->GetAttributeByName(attribute) == value) return node;
  for (int i = 0; node->Nodes() && i < node->Nodes()->Count(); ++i) {
    TXMLNode* child = node->Nodes()->Items(i);
    if (!child->IsElement()) continue;
    // The search stops at the first subtree that holds a match, so later siblings are not visited.
    if (TXMLNode* found = FindOpenEHRElement(child, name, attribute, value)) return found;
  }
  return nullptr;
}

using OpenEHRConverterTest = ArchetypeTest;

// The converted document of the blood-pressure observation fixture.
class OpenEHRObservation : public ArchetypeTest {
 protected:
  // The base class is set up first, then the fixture is converted. A failed ASSERT here makes
  // gtest skip the test body, so the tests can use FArchetype without checking it again.
  void SetUp() override {
    ArchetypeTest::SetUp();
    NewOpenEHRToXML()->ConvertADL(ReadOpenEHRFixture("observation_bp.adl"), FDocument);
    FArchetype = FDocument.Root()->NodeByName("archetype");
    ASSERT_NE(FArchetype, nullptr);
  }
  // Gives null when the archetype has no such section, hence the ASSERT_NE in the tests before
  // they use the result.
  TXMLNode* Section(const char* name) const { return FArchetype->NodeByName(name); }

  TXMLDoc FDocument;
  // Points into FDocument, so it holds only while that document is alive and unchanged.
  TXMLNode* FArchetype = nullptr;
};

TEST_F(OpenEHRObservation, RootAndConceptTakeTheIdentifierAndTheDescriptionOfAt0000) {
  TXMLNode* root = FDocument.Root();
  EXPECT_EQ(root->Name(), "qda:qdArchetypes");
  EXPECT_EQ(root->GetAttributeByName("xmlns:qda"), kArchetypeNamespace);
  EXPECT_EQ(root->GetAttributeByName("xmlns:xsi"), "http://www.w3.org/2001/XMLSchema-instance");
  EXPECT_EQ(FArchetype->GetAttributeByName("useage"), "openEHR");
  TXMLNode* conceptNode = Section("concept");
  // ASSERT rather than EXPECT: the lines below dereference the node, and EXPECT would carry on
  // with a null pointer. The other null checks follow the same pattern.
  ASSERT_NE(conceptNode, nullptr);
  EXPECT_EQ(conceptNode->NodeByName("identifier")->ValueAsString(), "openEHR-EHR-OBSERVATION.test_bp.v2");
  // The description of the concept's term, not its text ("Blood pressure").
  EXPECT_EQ(conceptNode->NodeByName("text")->ValueAsString(),
            "The local measurement of arterial blood pressure");
  EXPECT_EQ(conceptNode->NodeByName("nameOfCodingSystem")->ValueAsString(), "OpenEHR");
}

TEST_F(OpenEHRObservation, DescriptionBlockIsCopiedItemByItem) {
  TXMLNode* description = Section("description");
  ASSERT_NE(description, nullptr);
  // The author goes whole into idNumber, title included, and the organisation below goes into
  // namespaceID in the same way.
  EXPECT_EQ(description->NodeByName("author")->NodeByName("idNumber")->ValueAsString(), "Dr Jane Roe");
  TXMLNode* submission = description->NodeByName("submission");
  ASSERT_NE(submission, nullptr);
  EXPECT_EQ(submission->NodeByName("organisation")->NodeByName("namespaceID")->ValueAsString(),
            "Harbour Pathology");
  EXPECT_EQ(submission->NodeByName("date")->ValueAsString(), "2024-05-06");
  EXPECT_EQ(description->NodeByName("version")->ValueAsString(), "3");
  EXPECT_EQ(description->NodeByName("status")->ValueAsString(), "Draft Release");
  EXPECT_EQ(description->NodeByName("revision")->ValueAsString(), "7");
  TXMLNode* text = description->NodeByName("description");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetAttributeByName("lang"), "en");
  EXPECT_EQ(text->NodeByName("purpose")->ValueAsString(), "To record a blood pressure");
  EXPECT_EQ(text->NodeByName("use")->ValueAsString(), "At rest");
  EXPECT_EQ(text->NodeByName("misuse")->ValueAsString(), "Not for infants");
  EXPECT_EQ(description->NodeByName("rights")->ValueAsString(), "Free to use");
}

TEST_F(OpenEHRObservation, EveryObjectAndAttributeNodeBecomesANestedGroup) {
  struct Case {
    const char* openEHR;
    const char* choice;
    const char* id;
    const char* maxOccur;
  };
  // Object nodes and attribute nodes alternate, so the path from OBSERVATION to items gives eight
  // nested groups. Attribute steps such as data have no id. In this chain only events is a choice
  // and only EVENT may repeat without limit, which is written as 2147483647, the largest 32-bit
  // signed integer.
  const Case kChain[] = {
      {"OBSERVATION", "false", "at0000", "1"}, {"data", "false", "", "1"},
      {"HISTORY", "false", "at0001", "1"},     {"events", "true", "", "1"},
      {"EVENT", "false", "at0002", "2147483647"}, {"data", "false", "", "1"},
      {"ITEM_TREE", "false", "at0003", "1"},   {"items", "false", "", "1"},
  };
  // Each turn of the loop moves node one group deeper, so after the loop it is the items group,
  // and the checks that follow depend on that.
  TXMLNode* node = Section("definition");
  for (const Case& step : kChain) {
    SCOPED_TRACE(step.openEHR);
    std::vector<TXMLNode*> groups = ChildElements(node, "DataGroup");
    // Must stay an ASSERT, since the next line indexes the vector. It also proves that no level
    // gained a second group.
    ASSERT_EQ(groups.size(), 1u);
    node = groups[0];
    EXPECT_EQ(node->GetAttributeByName("openEHR"), step.openEHR);
    EXPECT_EQ(node->GetAttributeByName("choice"), step.choice);
    // Checks presence apart from value: GetAttributeByName gives an empty string for an attribute
    // that is absent, so the next line alone could not tell a missing id from an empty one.
    EXPECT_EQ(node->HasAttribute("id"), *step.id != '\0');
    EXPECT_EQ(node->GetAttributeByName("id"), step.id);
    EXPECT_EQ(node->GetAttributeByName("maxOccur"), step.maxOccur);
  }
  // The items attribute: cardinality 0..* ordered.
  EXPECT_EQ(node->GetAttributeByName("cardinalityLow"), "0");
  // The open upper end of 0..* is written with the same largest integer as an unbounded maxOccur.
  EXPECT_EQ(node->GetAttributeByName("cardinalityHigh"), "2147483647");
  EXPECT_EQ(node->GetAttributeByName("ordered"), "true");
  EXPECT_EQ(node->GetAttributeByName("unique"), "false");
  // Grouping ends at this level: what lies below items is written as DataElement, not as a further
  // group.
  EXPECT_TRUE(ChildElements(node, "DataGroup").empty());
  std::vector<TXMLNode*> elements = ChildElements(node, "DataElement");
  ASSERT_EQ(elements.size(), 2u);

  // DV_BOOLEAN: the leaf is the value attribute under it.
  TXMLNode* flag = elements[0];
  // The element merges two ADL levels: the id is that of the node holding the value attribute,
  // while openEHR names the attribute itself.
  EXPECT_EQ(flag->GetAttributeByName("id"), "at0004");
  EXPECT_EQ(flag->GetAttributeByName("minOccur"), "0");
  EXPECT_EQ(flag->GetAttributeByName("openEHR"), "value");
  EXPECT_EQ(flag->GetAttributeByName("elementType"), "mtBoolean");
  TXMLNode* boolean = flag->NodeByName("boolean");
  ASSERT_NE(boolean, nullptr);
  EXPECT_EQ(boolean->NodeByName("HL7Datatypes")->ValueAsString(), "BL");
  EXPECT_EQ(boolean->NodeByName("useYesNo")->ValueAsString(), "false");
  EXPECT_EQ(boolean->NodeByName("allowUnknown")->ValueAsString(), "false");

  // DV_QUANTITY with two units: the leaf is the DV_QUANTITY node itself.
  TXMLNode* systolic = elements[1];
  // Here the openEHR attribute carries the type name, not "value" as for the boolean above,
  // because the leaf sits one level lower.
  EXPECT_EQ(systolic->GetAttributeByName("openEHR"), "DV_QUANTITY");
  EXPECT_EQ(systolic->GetAttributeByName("elementType"), "mtQuantity");
  TXMLNode* quantity = systolic->NodeByName("quantity");
  ASSERT_NE(quantity, nullptr);
  EXPECT_EQ(quantity->NodeByName("HL7Datatypes")->ValueAsString(), "PQ");
  TXMLNode* choices = quantity->NodeByName("choices");
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(choices->GetAttributeByName("property"), "pressure");
  std::vector<TXMLNode*> units = ChildElements(choices, "item");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0]->GetAttributeByName("units"), "mm[Hg]");
  // A range is kept as text in the form low..high and belongs to one unit, so mm[Hg] and kPa each
  // have their own limits.
  EXPECT_EQ(units[0]->GetAttributeByName("range"), "0.0..1000.0");
  EXPECT_EQ(units[1]->GetAttributeByName("units"), "kPa");
  EXPECT_EQ(units[1]->GetAttributeByName("range"), "0.0..150.0");
  // Units count from 0, so -1 selects neither of the two.
  EXPECT_EQ(quantity->NodeByName("defaultIndex")->ValueAsString(), "-1");
}

TEST_F(OpenEHRObservation, OntologyKeepsTermsAndEachTerminologysBindings) {
  TXMLNode* ontology = Section("ontology");
  ASSERT_NE(ontology, nullptr);
  std::vector<TXMLNode*> languages =
      ChildElements(ontology->NodeByName("termDefinitions"), "termDefinition");
  ASSERT_EQ(languages.size(), 1u);
  EXPECT_EQ(languages[0]->GetAttributeByName("language"), "en");
  std::vector<TXMLNode*> terms = ChildElements(languages[0], "item");
  // The size is asserted because terms[2] is read next. The position is part of the expectation
  // too: at0005 has to be the third item.
  ASSERT_EQ(terms.size(), 3u);
  EXPECT_EQ(terms[2]->GetAttributeByName("localCode"), "at0005");
  EXPECT_EQ(terms[2]->NodeByName("text")->ValueAsString(), "Systolic");
  EXPECT_EQ(terms[2]->NodeByName("description")->ValueAsString(),
            "Peak systemic arterial blood pressure");

  std::vector<TXMLNode*> terminologies =
      ChildElements(ontology->NodeByName("termBindings"), "termBinding");
  ASSERT_EQ(terminologies.size(), 2u);
  // Each terminology gets its own termBinding element, and the order is checked: LNC205 first,
  // then SNOMED-CT.
  EXPECT_EQ(terminologies[0]->GetAttributeByName("terminology"), "LNC205");
  std::vector<TXMLNode*> loinc = ChildElements(terminologies[0], "binding");
  ASSERT_EQ(loinc.size(), 1u);
  EXPECT_EQ(loinc[0]->GetAttributeByName("localCode"), "at0005");
  // Only the bare code is stored here; the terminology is named once, on the enclosing
  // termBinding.
  EXPECT_EQ(loinc[0]->GetAttributeByName("targetCode"), "8480-6");
  EXPECT_EQ(terminologies[1]->GetAttributeByName("terminology"), "SNOMED-CT");
  std::vector<TXMLNode*> snomed = ChildElements(terminologies[1], "binding");
  ASSERT_EQ(snomed.size(), 2u);
  EXPECT_EQ(snomed[1]->GetAttributeByName("localCode"), "at0004");
  EXPECT_EQ(snomed[1]->GetAttributeByName("targetCode"), "70665002");

  // Sections the ADL lacks are still made, empty.
  ASSERT_NE(ontology->NodeByName("constraintDefinitions"), nullptr);
  EXPECT_TRUE(ChildElements(ontology->NodeByName("constraintDefinitions"), "constraintDefinition").empty());
  ASSERT_NE(ontology->NodeByName("constraintBindings"), nullptr);
}

TEST_F(OpenEHRConverterTest, ArchetypeWithoutTermBindingsGetsAnEmptyTermBindingsElement) {
  TXMLDoc document;
  NewOpenEHRToXML()->ConvertADL(ReadOpenEHRFixture("simple.adl"), document);
  TXMLNode* ontology = document.Root()->NodeByName("archetype")->NodeByName("ontology");
  ASSERT_NE(ontology, nullptr);
  TXMLNode* bindings = ontology->NodeByName("termBindings");
  ASSERT_NE(bindings, nullptr);
  // The element has to exist and yet hold no child nodes at all, which is stricter than finding no
  // termBinding in it.
  EXPECT_EQ(bindings->DOMNodeCount(), 0);
  // Its only term is in Russian: the concept text (English) is empty.
  EXPECT_EQ(document.Root()->NodeByName("archetype")->NodeByName("concept")->NodeByName("text")->ValueAsString(),
            "");
}

TEST_F(OpenEHRConverterTest, FlatADL11OntologyGroupsConvertAsTheNestedOnes) {
  TXMLDoc document;
  // The expectations have the same shape as those for the nested form: one termDefinition for each
  // language with its items inside, and bindings below their terminology.
  NewOpenEHRToXML()->ConvertADL(ReadOpenEHRFixture("hand_grip_11.adl"), document);
  TXMLNode* ontology = document.Root()->NodeByName("archetype")->NodeByName("ontology");
  std::vector<TXMLNode*> languages =
      ChildElements(ontology->NodeByName("termDefinitions"), "termDefinition");
  ASSERT_EQ(languages.size(), 2u);
  EXPECT_EQ(languages[0]->GetAttributeByName("language"), "en");
  EXPECT_EQ(ChildElements(languages[0], "item").size(), 2u);
  EXPECT_EQ(languages[1]->GetAttributeByName("language"), "ru");
  // at(0) throws when there is no termBinding, so the test fails with an exception and does not
  // read past the end of the vector.
  std::vector<TXMLNode*> bindings =
      ChildElements(ChildElements(ontology->NodeByName("termBindings"), "termBinding").at(0), "binding");
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0]->GetAttributeByName("targetCode"), "271719001");
}

// ---------------------------------------------------------------------------------------------
// Leaves by match kind

std::string OpenEHRClusterOf(const std::string& elements, const std::string& moreOntology = "") {
  // Wraps the given text in the smallest archetype these tests need. `elements` lands inside the
  // items block, so it must be whole ELEMENT blocks with CR LF line ends like the rest.
  // `moreOntology` follows term_definitions and must consist of complete ontology sections. Only
  // at0000 has a term, so the other codes used by callers are undefined in the ontology.
  return "archetype (adl_version = 1.2)\r\n"
         "    openEHR-EHR-CLUSTER.kinds.v1\r\n\r\n"
         "concept\r\n    [at0000]\r\n\r\n"
         "description\r\n    author = <\"A\">\r\n\r\n"
         "definition\r\n"
         "    CLUSTER[at0000] matches {\r\n"
         "        items matches {\r\n" +
         elements +
         "        }\r\n"
         "    }\r\n\r\n"
         "ontology\r\n"
         "    term_definitions = <\r\n"
         "        [\"en\"] = <\r\n"
         "            items = <\r\n"
         "                [\"at0000\"] = <\r\n"
         "                    text = <\"Kinds\">\r\n"
         "                >\r\n"
         "            >\r\n"
         "        >\r\n"
         "    >\r\n" +
         moreOntology;
}

TEST_F(OpenEHRConverterTest, LeafMatchDecidesTheElementTypeAndItsContent) {
  struct Case {
    const char* constraint;  // the body of "value matches {...}"
    const char* elementType;  // empty: no constraint written
    const char* element;
    const char* hl7Datatypes;
    const char* contentPath;  // a child of the element, "" for none
    const char* contentText;
  };
  // The form of the constraint alone picks the type. |0..100| has integer bounds and gives
  // mtIntegerRange, while |0.0..10.5| has real ones and gives mtExtendedrange; the lists 1, 2, 3
  // and 0.5, 1.5 divide in the same way. |>=5| has a single bound and becomes a comparator, not a
  // range.
  const Case kCases[] = {
      {"|0..100|", "mtIntegerRange", "integerRange", "NM SN", "rangeHighInt", "100"},
      {"*", "mtAny", "any", "FT", "matchValue", "*"},
      {"'x'", "mtCharacter", "character", "ST", "characterChoices", "x"},
      {"PT1H30M", "mtDuration", "duration", "NM", "matchData", "PT1H30M"},
      {"|>=5|", "mtNumericalComparator", "numericalComparator", "NM SN", "operator", ">="},
      {"/[a-z]+/", "mtRegex", "regex", "ST", "pattern", "[a-z]+"},
      {"yyyy-mm-dd", "mtDate", "date", "DT", "precision", "YYYY"},
      {"yyyy-mm-dd hh:mm:ss", "mtDateTime", "dateTime", "TS", "timePrecision", "min"},
      {"\"low\", \"high\"", "mtStringlist", "stringlist", "ST", "", ""},
      {"0|[local::at1001], 1|[local::at1002]", "mtOrdinalChoice", "ordinal", "CE", "", ""},
      {"[local::at1003; at1004]", "mtReferenceSection", "referenceSection", "CE", "defaultIndex",
       "-1"},
      // Lists and real ranges have native forms too; a leaf without one made a document that
      // could not be read back.
      {"1, 2, 3", "mtIntegerList", "integerList", "NM", "values", "1 2 3"},
      {"0.5, 1.5", "mtExtendedList", "extendedList", "NM", "values", "0.5 1.5"},
      {"|0.0..10.5|", "mtExtendedrange", "extendedRange", "NM SN", "rangeHighExt", "10.5"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.constraint);
    // Only the text between the inner braces changes from row to row, so a difference in the
    // result comes from the constraint itself.
    const std::string adl = OpenEHRClusterOf(
        std::string("            ELEMENT[at0001] matches {\r\n"
                    "                value matches {") +
        c.constraint + "}\r\n            }\r\n");
    TXMLDoc document;
    NewOpenEHRToXML()->ConvertADL(adl, document);
    // The data element lies several groups down, so the whole tree is searched. The generated
    // cluster holds one ELEMENT, which leaves no doubt about which one is found.
    TXMLNode* element = document.Root()->FindNode("DataElement");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetAttributeByName("id"), "at0001");
    EXPECT_EQ(element->GetAttributeByName("openEHR"), "value");
    EXPECT_EQ(element->GetAttributeByName("elementType"), c.elementType);
    if (*c.elementType == '\0') {
      EXPECT_EQ(element->DOMNodeCount(), 0);
      continue;
    }
    TXMLNode* constraint = element->NodeByName(c.element);
    ASSERT_NE(constraint, nullptr);
    // The position is checked as well as the value: HL7Datatypes has to be the first child, ahead
    // of the constraint's own content.
    EXPECT_EQ(constraint->Nodes()->Items(0)->Name(), "HL7Datatypes");
    EXPECT_EQ(constraint->NodeByName("HL7Datatypes")->ValueAsString(), c.hl7Datatypes);
    // An empty contentPath marks the rows that are checked by type and datatype only, as for the
    // string list and the ordinal.
    if (*c.contentPath) {
      ASSERT_NE(constraint->FindNode(c.contentPath), nullptr);
      EXPECT_EQ(constraint->FindNode(c.contentPath)->ValueAsString(), c.contentText);
    }
    // Whatever was written, the native document reads it.
    EXPECT_NO_THROW(TArchetypeCollection::Create()->LoadFromXML(document, "kinds.xml"));
  }
}

TEST_F(OpenEHRConverterTest, NumericalComparisonKeepsItsOperatorAndValueForTheNativeConstraint) {
  const std::string adl = OpenEHRClusterOf(
      "            ELEMENT[at0001] matches {\r\n"
      "                value matches {|<2.5|}\r\n"
      "            }\r\n");
  // ConvertString goes one step further than ConvertADL: it returns a loaded collection, so this
  // test sees the native objects and not the XML.
  TRef<IArchetypeCollection> collection =
      NewOpenEHRToXML()->ConvertString(adl, "openEHR-EHR-CLUSTER.kinds.xml");
  ASSERT_EQ(collection->count(), 1);
  // The objects nest as the XML does: the root's first child is the CLUSTER group, its first child
  // the items group, and that group's first child the data element.
  auto* cluster = dynamic_cast<TDataGroup*>(
      collection->GetArchetype(0)->Definition().RootNode()->GetChild(0));
  ASSERT_NE(cluster, nullptr);
  ASSERT_NE(cluster->GetChild(0), nullptr);
  auto* element = dynamic_cast<TDataElement*>(cluster->GetChild(0)->GetChild(0));
  ASSERT_NE(element, nullptr);
  auto* comparator = dynamic_cast<TNumericalComparatorData*>(element->DomainDataType());
  ASSERT_NE(comparator, nullptr);
  EXPECT_EQ(comparator->Operator(), "<");
  EXPECT_DOUBLE_EQ(comparator->Value(), 2.5);
  // The operator < leaves out its bound, so 2.4 is accepted and 2.5 is not. The value 2.5 has an
  // exact binary form, so the check at the bound does not hang on rounding.
  EXPECT_TRUE(comparator->Accepts(2.4));
  EXPECT_FALSE(comparator->Accepts(2.5));
}

TEST_F(OpenEHRConverterTest, AllowArchetypeSlotWritesItsIncludePattern) {
  TXMLDoc document;
  NewOpenEHRToXML()->ConvertADL(ReadOpenEHRFixture("blood_pressure.adl"), document);
  // The slot is looked up by its type, so the test does not depend on how deep it lies in the
  // fixture.
  TXMLNode* slot = FindOpenEHRElement(document.Root(), "DataElement", "elementType", "mtAllowArchetype");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->GetAttributeByName("maxOccur"), "2147483647");
  TXMLNode* allow = slot->NodeByName("allowArchetype");
  ASSERT_NE(allow, nullptr);
  EXPECT_EQ(allow->NodeByName("HL7Datatypes")->ValueAsString(), "ANY");
  // The doubled backslash is C++ escaping; the document holds a single one, which makes the dot
  // literal in the pattern.
  EXPECT_EQ(allow->NodeByName("includeRegex")->ValueAsString(), "openEHR-EHR-SECTION\\..*");
  // The exclude element is written even when it has nothing to say, as is the archetype list
  // below.
  EXPECT_EQ(allow->NodeByName("excludeRegex")->ValueAsString(), "");
  ASSERT_NE(allow->NodeByName("archetypeList"), nullptr);
}

TEST_F(OpenEHRConverterTest, ConstraintDefinitionsAndBindingsKeepTheirTexts) {
  // The leaf refers to ac0001 and the second argument supplies that code's definition and binding,
  // so both ends of the reference are in one archetype.
  const std::string adl = OpenEHRClusterOf(
      "            ELEMENT[at0001] matches {\r\n"
      "                value matches {[ac0001]}\r\n"
      "            }\r\n",
      "    constraint_definitions = <\r\n"
      "        [\"en\"] = <\r\n"
      "            items = <\r\n"
      "                [\"ac0001\"] = <\r\n"
      "                    text = <\"Any procedure\">\r\n"
      "                    description = <\"A procedure from the reference set\">\r\n"
      "                >\r\n"
      "            >\r\n"
      "        >\r\n"
      "    >\r\n"
      "    constraint_binding = <\r\n"
      "        [\"SNOMED-CT\"] = <\r\n"
      "            items = <\r\n"
      "                [\"ac0001\"] = <\"subset=procedures::[71388002]\">\r\n"
      "            >\r\n"
      "        >\r\n"
      "    >\r\n");
  TXMLDoc document;
  NewOpenEHRToXML()->ConvertADL(adl, document);
  TXMLNode* ontology = document.Root()->NodeByName("archetype")->NodeByName("ontology");
  std::vector<TXMLNode*> definitions =
      ChildElements(ontology->NodeByName("constraintDefinitions"), "constraintDefinition");
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_EQ(definitions[0]->GetAttributeByName("language"), "en");
  std::vector<TXMLNode*> items = ChildElements(definitions[0], "item");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->GetAttributeByName("localCode"), "ac0001");
  EXPECT_EQ(items[0]->NodeByName("text")->ValueAsString(), "Any procedure");
  EXPECT_EQ(items[0]->NodeByName("description")->ValueAsString(), "A procedure from the reference set");
  std::vector<TXMLNode*> terminologies =
      ChildElements(ontology->NodeByName("constraintBindings"), "constraintBinding");
  ASSERT_EQ(terminologies.size(), 1u);
  EXPECT_EQ(terminologies[0]->GetAttributeByName("terminology"), "SNOMED-CT");
  std::vector<TXMLNode*> bindings = ChildElements(terminologies[0], "binding");
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0]->GetAttributeByName("localCode"), "ac0001");
  // The query is not taken apart as a term binding's value is.
  EXPECT_EQ(bindings[0]->NodeByName("constraint")->ValueAsString(), "subset=procedures::[71388002]");
  EXPECT_FALSE(bindings[0]->HasAttribute("targetCode"));
}

TEST_F(OpenEHRConverterTest, BindingTargetCodeIsTheCodeAfterTheTerminology) {
  struct Case {
    const char* value;
    const char* code;
  };
  // Brackets are optional, and blanks outside and inside them are dropped. The split is at the
  // first "::", so "a::b::c" gives "b::c" and not "c". An empty value gives an empty code and does
  // not raise.
  const Case kCases[] = {
      {"[LNC205::8310-5]", "8310-5"},
      {"  [ SNOMED-CT::364090009 ] ", "364090009"},
      {"LNC205::8310-5", "8310-5"},
      // Without a terminology the whole value is the code.
      {"[8310-5]", "8310-5"},
      {"8310-5", "8310-5"},
      {"a::b::c", "b::c"},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(BindingTargetCode(c.value), c.code);
  }
}

// ---------------------------------------------------------------------------------------------
// Collections, files and failures

TEST_F(OpenEHRConverterTest, ConvertedArchetypeLoadsAsACollectionAndRoundTrips) {
  // The second argument becomes the collection's file name; the archetype's own name comes from
  // the ADL text.
  TRef<IArchetypeCollection> collection =
      NewOpenEHRToXML()->ConvertString(ReadOpenEHRFixture("observation_bp.adl"), "test_bp.xml");
  EXPECT_EQ(collection->GetFilename(), "test_bp.xml");
  ASSERT_EQ(collection->count(), 1);
  // The lookup ignores case: the fixture writes the identifier as
  // openEHR-EHR-OBSERVATION.test_bp.v2.
  TArchetype* archetype = collection->ArchetypeByName("OPENEHR-EHR-OBSERVATION.TEST_BP.V2");
  ASSERT_NE(archetype, nullptr);

  TADLBase* node = archetype->Definition().RootNode()->GetChild(0);
  // Seven steps lead through OBSERVATION, data, HISTORY, events, EVENT, data and ITEM_TREE, each
  // of which must be a group. After the last step node is the eighth group, items. A change in
  // nesting therefore means a change in this count.
  for (int depth = 0; depth < 7; ++depth) {
    ASSERT_NE(dynamic_cast<TDataGroup*>(node), nullptr) << depth;
    node = node->GetChild(0);
  }
  auto* items = dynamic_cast<TDataGroup*>(node);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->Count(), 2);
  auto* systolic = dynamic_cast<TDataElement*>(items->GetChild(1));
  ASSERT_NE(systolic, nullptr);
  auto* quantity = dynamic_cast<TQuantityData*>(systolic->DomainDataType());
  ASSERT_NE(quantity, nullptr);
  ASSERT_EQ(quantity->Count(), 2);
  EXPECT_EQ(quantity->Units(1), "kPa");
  EXPECT_EQ(quantity->Range(1), "0.0..150.0");
  EXPECT_EQ(quantity->DefaultIndex(), -1);
  EXPECT_EQ(quantity->PropertyType(), "pressure");

  const std::string written = collection->SaveToString();
  // A fresh collection is loaded from the saved text and saved again. Equal texts show that the
  // saved form is stable and that nothing in it is lost or altered by reading.
  TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
  again->LoadFromString(written, "test_bp.xml");
  EXPECT_EQ(again->SaveToString(), written);
}

TEST_F(OpenEHRConverterTest, TextThatIsNotUTF8ReadsAsLatin1AndTheDocumentStaysUTF8) {
  // A stray Latin-1 byte once went into the document as it was; read back, the document changed.
  std::string adl = ReadOpenEHRFixture("observation_bp.adl");
  const std::size_t at = adl.find("Free to use");
  ASSERT_NE(at, std::string::npos);
  // "Free" is four characters long, so at + 4 is the blank after it, and one byte replaces one
  // byte. Taken alone, 0xB9 is not valid UTF-8.
  adl[at + 4] = '\xB9';
  TRef<IArchetypeCollection> collection = NewOpenEHRToXML()->ConvertString(adl, "test_bp.xml");
  const std::string written = collection->SaveToString();
  // The Latin-1 byte B9 is the character U+00B9, which UTF-8 writes as the two bytes C2 B9. The
  // escape ends at the "t" because that is no hex digit; a letter from a to f in its place would
  // be read as part of the escape.
  EXPECT_NE(written.find("Free\xC2\xB9to use"), std::string::npos);
  TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
  again->LoadFromString(written, "test_bp.xml");
  EXPECT_EQ(again->SaveToString(), written);
}

TEST_F(OpenEHRConverterTest, AQuotedValueOverTwoLinesReadsWithAnyLineEndAndTheDocumentReadsBack) {
  // A bare CR once passed into the document, where XML cannot carry it: the text changed the
  // first time the document was read back. Every line end now reads as LF, and a value over
  // several lines (as published archetypes write their descriptions) is read whole.
  for (const char* brokenBy : {"\n", "\r", "\r\n"}) {
    // PrintToString shows the line ends as escapes, so a failure names the one at fault and does
    // not break the log line.
    SCOPED_TRACE(::testing::PrintToString(std::string(brokenBy)));
    std::string adl = ReadOpenEHRFixture("observation_bp.adl");
    const std::size_t at = adl.find("Whether a cuff was used");
    ASSERT_NE(at, std::string::npos);
    // The break goes right after "cuff", in the middle of the quoted value, so " was used" starts
    // the second line.
    adl.insert(at + std::string("Whether a cuff").size(), brokenBy);
    const std::string written =
        NewOpenEHRToXML()->ConvertString(adl, "test_bp.xml")->SaveToString();
    EXPECT_EQ(written.find('\r'), std::string::npos);
    // Finding the second half shows that the value did not end at the line break.
    EXPECT_NE(written.find("was used"), std::string::npos);
    TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
    again->LoadFromString(written, "test_bp.xml");
    EXPECT_EQ(again->SaveToString(), written);
  }
  // CR LF line ends elsewhere read as they always did.
  std::string adl = ReadOpenEHRFixture("observation_bp.adl");
  std::string crlf;
  // Every LF becomes CR LF, which presumes a fixture with bare LF: a line already ending in CR LF
  // would turn into CR CR LF.
  for (char ch : adl) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(NewOpenEHRToXML()->ConvertString(crlf, "test_bp.xml")->SaveToString(),
            NewOpenEHRToXML()->ConvertString(adl, "test_bp.xml")->SaveToString());
}

TEST_F(OpenEHRConverterTest, ConvertFileGivesTheTextOfTheConvertedDocument) {
  // The process id keeps test processes running side by side from writing the same temporary file.
  const std::string path =
      ::testing::TempDir() + "openehr_converter_" + std::to_string(::getpid()) + ".adl";
  {
    // The inner block closes the stream, and with that flushes it, before ConvertFile opens the
    // path.
    std::ofstream out(path, std::ios::binary);
    out << ReadOpenEHRFixture("observation_bp.adl");
  }
  TXMLDoc expected;
  NewOpenEHRToXML()->ConvertADL(ReadOpenEHRFixture("observation_bp.adl"), expected);
  const std::string text = NewOpenEHRToXML()->ConvertFile(path);
  // ConvertFile returns the text itself, so the file is no longer needed when the comparison runs.
  std::remove(path.c_str());
  EXPECT_EQ(text, expected.WriteToString());
}

TEST_F(OpenEHRConverterTest, FailuresLeaveNoArchetypeHeld) {
  // One converter goes through all the failures in turn, so each of them also has to leave it fit
  // for the next call.
  TOpenEHRtoXMLNative converter;
  TXMLDoc document;
  // nullptr selects the overload for a parsed archetype, since a conversion to a pointer ranks
  // above building a std::string.
  ExpectRaises<EAssertionFailed>([&] { converter.ConvertADL(nullptr, document); },
                                 "Nil Archetype passed in for conversion");

  // A submission date that does not read raises out of the converter.
  std::string adl = ReadOpenEHRFixture("observation_bp.adl");
  // Both dates are ten characters long. Were the date gone from the fixture, find would give npos
  // and replace would throw, so the test could not pass by accident.
  adl.replace(adl.find("2024-05-06"), 10, "06/05/2024");
  // Parsing happens outside the EXPECT_THROW, so the error expected below can only come from the
  // conversion.
  TRef<adl::IArchetype> archetype = adl::ParseADL(adl, "Autodetect");
  const int held = archetype->MyRefCount();
  EXPECT_THROW(converter.ConvertADL(archetype.get(), document), EConvertError);
  // The count must return to what it was before the call. A reference still held by the converter
  // would keep the archetype alive after its last user had let go.
  EXPECT_EQ(archetype->MyRefCount(), held);

  // A parse error passes on and nothing is written.
  TXMLDoc untouched;
  EXPECT_THROW(converter.ConvertADL(std::string("archetype nonsense"), untouched), Exception);
  // The text is parsed before the document is touched, so a parse error leaves the document
  // without even a root.
  EXPECT_FALSE(untouched.HasRoot());
}

TEST_F(OpenEHRConverterTest, SubmissionDateReadsQuotedOrAsADateValue) {
  std::string adl = ReadOpenEHRFixture("observation_bp.adl");
  // The 14 characters replaced include the quotes and angle brackets, which leaves a bare date
  // value. The new day differs from the fixture's, so the result must come from the changed text.
  adl.replace(adl.find("<\"2024-05-06\">"), 14, "<2024-05-07>");
  TXMLDoc document;
  NewOpenEHRToXML()->ConvertADL(adl, document);
  EXPECT_EQ(document.Root()->FindNode("submission")->NodeByName("date")->ValueAsString(), "2024-05-07");
}

TEST_F(OpenEHRConverterTest, ArchetypeWithoutSectionsStillGetsDescriptionAndDefinition) {
  // Built without the parser and given only an identifier, so every section the converter looks
  // for is absent.
  TRef<adl::IArchetype> archetype = MakeRef<adl::TEHRArchetype>("openEHR-EHR-CLUSTER.bare.v1");
  TXMLDoc document;
  NewOpenEHRToXML()->ConvertADL(archetype.get(), document);
  TXMLNode* node = document.Root()->NodeByName("archetype");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->NodeByName("concept")->NodeByName("identifier")->ValueAsString(),
            "openEHR-EHR-CLUSTER.bare.v1");
  ASSERT_NE(node->NodeByName("description"), nullptr);
  EXPECT_EQ(node->NodeByName("description")->DOMNodeCount(), 0);
  ASSERT_NE(node->NodeByName("definition"), nullptr);
  EXPECT_EQ(node->NodeByName("definition")->DOMNodeCount(), 0);
  for (const char* section :
       {"termDefinitions", "termBindings", "constraintDefinitions", "constraintBindings"}) {
    SCOPED_TRACE(section);
    ASSERT_NE(node->NodeByName("ontology")->NodeByName(section), nullptr);
  }
  TRef<IArchetypeCollection> collection = TArchetypeCollection::Create();
  // The empty sections are enough for the native loader: the bare document still counts as one
  // archetype.
  collection->LoadFromXML(document, "bare.xml");
  EXPECT_EQ(collection->count(), 1);
}

TEST_F(OpenEHRConverterTest, VersionThatIsNoNumberIsOne) {
  std::string adl = ReadOpenEHRFixture("observation_bp.adl");
  // An unreadable version falls back to 1, unlike an unreadable submission date, which raises out
  // of the converter.
  adl.replace(adl.find("version = <\"3\">"), 15, "version = <\"three\">");
  TXMLDoc document;
  NewOpenEHRToXML()->ConvertADL(adl, document);
  EXPECT_EQ(document.Root()->NodeByName("archetype")->NodeByName("description")->NodeByName("version")->ValueAsString(),
            "1");
}

}  // namespace
}  // namespace halyard
