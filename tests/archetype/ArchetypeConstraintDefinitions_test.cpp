/*
 * Exercises the manager of constraint definitions and constraint bindings, two tables keyed by a
 * local code plus a language or a terminology. Rows enter through the add calls or through XML and
 * JSON, and tests then look them up or write them out again. Tables keep rows in the order they
 * were read or added, whereas the written forms group and sort them, so expected positions differ
 * between the two. Some tests use the manager inside an archetype of a document, others build one
 * directly and load it from JSON.
 */
#include "archetype/ArchetypeConstraintDefinitions.h"

#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"

namespace halyard {
namespace {

// Gives each test a document with one empty archetype, whose ontology supplies the manager under
// test.
class ConstraintDefinitionsTest : public ArchetypeTest {
 protected:
  void SetUp() override {
    ArchetypeTest::SetUp();
    Archetype = Doc->Add("a");
  }
  TConstraintDefinitionManager& Constraints() {
    return Archetype->Ontology().ConstraintDefinition();
  }
  // Returns a reference into the document, so the document has to outlive its use. It must hold at
  // least one archetype, as index 0 is read.
  static TConstraintDefinitionManager& Of(const TRef<IArchetypeCollection>& doc) {
    return doc->GetArchetype(0)->Ontology().ConstraintDefinition();
  }
  // Saves into a fresh object, so the text holds just what this manager writes. Compact text has
  // no layout, which lets whole strings be compared.
  static std::string OntologyJSON(TConstraintDefinitionManager& manager) {
    TRef<IJSONObject> object = MakeRef<TJSONObject>();
    manager.SaveToJSON(object);
    return TRef<IJSONValue>(object)->GetcompactText();
  }
  static TRef<IJSONObject> Object(const std::string& text) {
    return TJSONText::CreateFromString(text)->GetRoot()->GetasObject();
  }

  TRef<IArchetypeCollection> Doc = TArchetypeCollection::Create();
  // Points to an archetype owned by Doc and set in SetUp; it is valid only as long as Doc holds
  // it.
  TArchetype* Archetype = nullptr;
};

// The next code is one above the highest number in use, padded to at least four digits. An empty
// manager gives ac0002, so 1 counts as taken. 9999 grows to five digits, and "xx0004" counts
// although its prefix differs. "a", "acX" and "ac0002.5" hold no whole number after two characters
// and are passed over; reading the last as 2 would give ac0003.
TEST_F(ConstraintDefinitionsTest, NextACCode) {
  struct Case {
    std::vector<const char*> codes;
    const char* next;
  } cases[] = {{{}, "ac0002"},          {{"ac0001"}, "ac0002"},  {{"ac0003", "ac0010"}, "ac0011"},
               {{"ac9999"}, "ac10000"}, {{"xx0004", "a"}, "ac0005"}, {{"acX", "ac0002.5"}, "ac0002"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    // Adding rows and numbering need no owning archetype, so both constructor arguments may be
    // null here.
    TConstraintDefinitionManager manager(nullptr, nullptr);
    for (const char* code : c.codes) manager.AddConstraintDefinition(code, "en", "t", "d");
    EXPECT_EQ(manager.NextACCode(), c.next);
  }
}

TEST_F(ConstraintDefinitionsTest, LookUps) {
  TConstraintDefinitionManager& c = Constraints();
  c.AddConstraintDefinition("ac0001", "de", "Messort", "");
  c.AddConstraintDefinition("ac0002", "en", "Device", "Any device");
  c.AddConstraintBinding("ac0001", "SNOMED-CT", "SM-<<123037004");
  c.AddConstraintBinding("ac0001", "LN", "LN-query");
  std::string query = "stale";
  // Code and terminology are both matched without case, and both have to fit: ac0001 also has a
  // binding for "LN".
  EXPECT_TRUE(c.ExtractTerminologyQuery("AC0001", "snomed-ct", query));
  EXPECT_EQ(query, "SM-<<123037004");
  // A failed lookup empties the output instead of leaving the value of the call before.
  EXPECT_FALSE(c.ExtractTerminologyQuery("ac0002", "SNOMED-CT", query));
  EXPECT_EQ(query, "");
  // The preferred language is the archetype's: de, the first language of its terms.
  Archetype->Ontology().TerminologyDefinition().AddTermDefinition("at0000", "de", "x", "", "", "");
  TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
  ce->SetText("kept");
  // ac0002 has only an English row and the preferred language is German, so the call returns
  // false. The identifier is set all the same, while the text stays as it was.
  EXPECT_FALSE(c.ExpandConstraintDefinition("ac0002", ce));
  EXPECT_EQ(ce->GetIdentifier(), "ac0002");
  EXPECT_EQ(ce->GetText(), "kept");
  EXPECT_TRUE(c.ExpandConstraintDefinition("AC0001", ce));
  // On success the identifier takes the spelling of the stored row, not that of the argument
  // "AC0001".
  EXPECT_EQ(ce->GetIdentifier(), "ac0001");
  EXPECT_EQ(ce->GetText(), "Messort");
  EXPECT_EQ(ce->GetNameOfCodingSystem(), "L");
  // Without an archetype there is no preferred language to ask for, so expanding raises an
  // assertion error.
  TConstraintDefinitionManager orphan(nullptr, nullptr);
  try {
    orphan.ExpandConstraintDefinition("ac0001", ce);
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Archetype is nil");
  }
}

// The two containers are written even when there are no rows, in XML as empty elements and in JSON
// as empty objects.
TEST_F(ConstraintDefinitionsTest, EmptyManagerWritesEmptyContainers) {
  TXMLNode ontology("ontology");
  Constraints().SaveToXML(&ontology);
  EXPECT_EQ(ontology.WriteToString(),
            "<ontology><constraintDefinitions /><constraintBindings /></ontology>");
  EXPECT_EQ(OntologyJSON(Constraints()), "{\"constraintDefinitions\":{},\"constraintBindings\":{}}");
}

// The rows are added out of order on purpose. The output has one group per language or
// terminology, sorted by name with the empty one first, and the codes are sorted within each
// group: "en" lists ac0001 before ac0002 although ac0002 was added first.
TEST_F(ConstraintDefinitionsTest, GroupsByLanguageAndTerminology) {
  TConstraintDefinitionManager& c = Constraints();
  c.AddConstraintDefinition("ac0002", "en", "Device", "Any device");
  c.AddConstraintDefinition("ac0001", "en", "Body site", "Any site");
  c.AddConstraintDefinition("ac0001", "de", "Messort", "Ein Ort");
  c.AddConstraintDefinition("ac0003", "", "No language", "");
  c.AddConstraintBinding("ac0001", "SNOMED-CT", "SM-<<123037004");
  c.AddConstraintBinding("ac0002", "", "HL7TABLE-0070");
  TXMLNode ontology("ontology");
  c.SaveToXML(&ontology);
  EXPECT_EQ(ontology.WriteToString(),
            "<ontology><constraintDefinitions>"
            "<constraintDefinition language=\"\"><item localCode=\"ac0003\"><text>No language</text>"
            "<description /></item></constraintDefinition>"
            "<constraintDefinition language=\"de\"><item localCode=\"ac0001\"><text>Messort</text>"
            "<description>Ein Ort</description></item></constraintDefinition>"
            "<constraintDefinition language=\"en\"><item localCode=\"ac0001\"><text>Body site</text>"
            "<description>Any site</description></item><item localCode=\"ac0002\"><text>Device</text>"
            "<description>Any device</description></item></constraintDefinition>"
            "</constraintDefinitions><constraintBindings>"
            "<constraintBinding terminology=\"\"><binding localCode=\"ac0002\"><constraint>"
            "HL7TABLE-0070</constraint></binding></constraintBinding>"
            "<constraintBinding terminology=\"SNOMED-CT\"><binding localCode=\"ac0001\"><constraint>"
            "SM-&lt;&lt;123037004</constraint></binding></constraintBinding>"
            "</constraintBindings></ontology>");
  // Both forms give the rows back, the empty language and terminology included.
  const std::string xml = Doc->SaveToString();
  TRef<IArchetypeCollection> fromXML = TArchetypeCollection::Create();
  fromXML->LoadFromString(xml, "");
  EXPECT_EQ(Of(fromXML).ConstraintDefinition().RowCount(), 4);
  EXPECT_EQ(Of(fromXML).ConstraintBinding().RowCount(), 2);
  EXPECT_EQ(fromXML->SaveToString(), xml);
  // This manager is separate from the one in the ontology, so its rows can come only from the
  // JSON.
  TConstraintDefinitionManager fromJSON(nullptr, Archetype);
  fromJSON.LoadFromJSON(Object(OntologyJSON(c)));
  EXPECT_EQ(OntologyJSON(fromJSON), OntologyJSON(c));
  std::string query;
  // An empty terminology is a key like any other and is found by an empty argument.
  EXPECT_TRUE(fromJSON.ExtractTerminologyQuery("ac0002", "", query));
  EXPECT_EQ(query, "HL7TABLE-0070");
}

// Guards against a length limit on stored or written values. The loop adds 15 characters at a time
// to the first 3 and stops at 303; the ending makes 313. The text and description have 300 and 400
// characters.
TEST_F(ConstraintDefinitionsTest, LongQueriesStayWhole) {
  std::string longQuery = "SM-";
  while (longQuery.size() < 300) longQuery += "<<123037004 OR ";
  longQuery += "<<91723000";
  Constraints().AddConstraintBinding("ac0001", "SNOMED-CT", longQuery);
  Constraints().AddConstraintDefinition("ac0001", "en", std::string(300, 't'), std::string(400, 'd'));
  TRef<IArchetypeCollection> fromXML = TArchetypeCollection::Create();
  fromXML->LoadFromString(Doc->SaveToString(), "");
  std::string query;
  ASSERT_TRUE(Of(fromXML).ExtractTerminologyQuery("ac0001", "SNOMED-CT", query));
  EXPECT_EQ(query, longQuery);
  EXPECT_EQ(Of(fromXML).ConstraintDefinition().Value(0, TConstraintDefinitionManager::cdDescription),
            std::string(400, 'd'));
  TConstraintDefinitionManager fromJSON(nullptr, Archetype);
  fromJSON.LoadFromJSON(Object(OntologyJSON(Constraints())));
  ASSERT_TRUE(fromJSON.ExtractTerminologyQuery("ac0001", "SNOMED-CT", query));
  EXPECT_EQ(query, longQuery);
}

// Shows which elements become rows. Items without a code, or with an empty one, are dropped, and
// so is a group with another element name. Inside a definition group the name of the item is not
// checked, so "other" gives the row ac0002; inside a binding group it is, so "notBinding" gives
// none.
TEST_F(ConstraintDefinitionsTest, XMLReadingRules) {
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><ontology><constraintDefinitions>"
      "<constraintDefinition language=\"en\">"
      "<item localCode=\"ac0001\"><text> Site </text><description> Any </description></item>"
      "<item><text>no code</text></item><item localCode=\"\"/>"
      "<other localCode=\"ac0002\"/>"
      "</constraintDefinition><wrong language=\"de\"><item localCode=\"ac0009\"/></wrong>"
      "<constraintDefinition><item localCode=\"ac0003\"><text>No language</text></item>"
      "</constraintDefinition></constraintDefinitions>"
      "<constraintBindings><constraintBinding terminology=\"SNOMED-CT\">"
      "<binding localCode=\"ac0001\"><constraint> SM-1 </constraint></binding>"
      "<binding localCode=\"ac0002\"/><notBinding localCode=\"ac0004\"/><binding/>"
      "</constraintBinding></constraintBindings></ontology></archetype>");
  TArchetypeTable& definitions = Of(doc).ConstraintDefinition();
  // The rows are ac0001, ac0002 and ac0003 in reading order. Blanks around text and description
  // are trimmed.
  ASSERT_EQ(definitions.RowCount(), 3);
  EXPECT_EQ(definitions.Value(0, TConstraintDefinitionManager::cdText), "Site");
  EXPECT_EQ(definitions.Value(0, TConstraintDefinitionManager::cdDescription), "Any");
  // An item without text or description reads empty values.
  EXPECT_EQ(definitions.Value(1, TConstraintDefinitionManager::cdACCode), "ac0002");
  EXPECT_EQ(definitions.Value(1, TConstraintDefinitionManager::cdText), "");
  // A group without a language attribute is read with an empty language. Its row stays last, as
  // reading does not sort the table.
  EXPECT_EQ(definitions.Value(2, TConstraintDefinitionManager::cdLanguage), "");
  TArchetypeTable& bindings = Of(doc).ConstraintBinding();
  ASSERT_EQ(bindings.RowCount(), 2);
  EXPECT_EQ(bindings.Value(0, TConstraintDefinitionManager::cbQuery), "SM-1");
  EXPECT_EQ(bindings.Value(1, TConstraintDefinitionManager::cbQuery), "");
}

// Sets optional members apart from required ones: a missing "description", "definitions" or
// "bindings" is accepted, and a row with an empty code is dropped, but a binding with a code needs
// its "constraint".
TEST_F(ConstraintDefinitionsTest, JSONReadingRules) {
  TConstraintDefinitionManager c(nullptr, Archetype);
  c.LoadFromJSON(Object(
      "{\"constraintDefinitions\":{\"constraintDefinition\":["
      "{\"language\":\"en\",\"definitions\":[{\"localCode\":\"ac0001\",\"text\":\" Site \"},"
      "{\"localCode\":\"\"}]},"
      "{\"language\":\"de\",\"definitions\":[{\"localCode\":\"ac0001\",\"text\":\"Ort\","
      "\"description\":\" Ein Ort \"}]},"
      "{\"language\":\"fr\"}]},"
      "\"constraintBindings\":{\"constraintBinding\":[{\"terminology\":\"LN\"}]}}"));
  // Only the English and German rows for ac0001 remain; "fr" has no definitions and adds nothing.
  ASSERT_EQ(c.ConstraintDefinition().RowCount(), 2);
  EXPECT_EQ(c.ConstraintDefinition().Value(0, TConstraintDefinitionManager::cdText), "Site");
  EXPECT_EQ(c.ConstraintDefinition().Value(1, TConstraintDefinitionManager::cdDescription), "Ein Ort");
  EXPECT_EQ(c.ConstraintBinding().RowCount(), 0);
  // Empty containers add no rows, whether given as an object or an array, and the two rows read
  // before stay because loading does not clear the tables.
  c.LoadFromJSON(Object("{\"constraintDefinitions\":{},\"constraintBindings\":[]}"));
  EXPECT_EQ(c.ConstraintDefinition().RowCount(), 2);
  // Required members: the rows read before the error stay.
  try {
    c.LoadFromJSON(Object("{\"constraintBindings\":{\"constraintBinding\":[{\"terminology\":\"LN\","
                          "\"bindings\":[{\"localCode\":\"ac1\",\"constraint\":\"q\"},"
                          "{\"localCode\":\"ac2\"}]}]}}"));
    FAIL() << "no error";
  } catch (const EJSONError& e) {
    EXPECT_EQ(e.Message(), "Object member \"constraint\" not found.");
  }
  // The binding for ac1 was stored before ac2 failed, so a failed load can leave part of its rows
  // behind.
  EXPECT_EQ(c.ConstraintBinding().RowCount(), 1);
}

}  // namespace
}  // namespace halyard
