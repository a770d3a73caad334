#include "archetype/Archetype.h"

#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeConstraintDefinitions.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeSections.h"
#include "archetype/ArchetypeTerms.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7UtilCompare.h"
#include "json/JSONText.h"

namespace halyard {
namespace {

class ArchetypeModelTest : public ArchetypeTest {
 protected:
  TRef<IArchetypeCollection> Doc = TArchetypeCollection::Create();
};

TEST_F(ArchetypeModelTest, ANewArchetype) {
  TArchetype* a = Doc->Add("");
  EXPECT_EQ(a->DisplayString(), "New Archetype");
  EXPECT_EQ(a->Useage(), "openEHR");
  EXPECT_EQ(a->GetArchetype(), a);
  EXPECT_EQ(a->Description().AssociatedArchetype(), a);
  EXPECT_EQ(a->Ontology().TerminologyDefinition().ADLCollection().get(), Doc.get());
  const std::string xml = Doc->ArchetypeAsString(0);
  EXPECT_NE(xml.find("<archetype useage=\"openEHR\" published=\"false\"><concept><identifier />"
                     "<text /><nameOfCodingSystem /></concept><uses /><description>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<ontology defaultOntology=\"SNOMED-CT\" atCodePrefix=\"at\">"), std::string::npos);
}

TEST_F(ArchetypeModelTest, Children) {
  TArchetype* a = Doc->Add("a");
  // The specialisation is the first child only while it names a parent; the language is none.
  for (const bool specialised : {false, true}) {
    SCOPED_TRACE(specialised);
    a->Specialisation().SetArchetypeID(specialised ? "openEHR-EHR-OBSERVATION.parent.v1" : "");
    EXPECT_EQ(a->isSpecialisation(), specialised);
    std::vector<TADLBase*> expected = {&a->Description(), &a->UsesArchetypes(), &a->Definition(),
                                       &a->Ontology(), &a->Presentation()};
    if (specialised) expected.insert(expected.begin(), &a->Specialisation());
    ASSERT_EQ(a->Count(), static_cast<int>(expected.size()));
    for (int index = 0; index < a->Count(); ++index) EXPECT_EQ(a->GetChild(index), expected[index]) << index;
    for (int index : {-1, a->Count()}) {
      try {
        a->GetChild(index);
        ADD_FAILURE() << index;
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid ChildIndex");
      }
    }
  }
  EXPECT_EQ(a->Ontology().GetChild(0), &a->Ontology().TerminologyDefinition());
  EXPECT_EQ(a->Ontology().GetChild(1), &a->Ontology().ConstraintDefinition());
  EXPECT_THROW(a->Ontology().GetChild(2), Exception);
  EXPECT_EQ(a->SaveAsMindMap(nullptr), nullptr);
}

TEST_F(ArchetypeModelTest, XMLAndJSONReadersDiffer) {
  TRef<IArchetypeCollection> xml = FromArchetypes(
      "<archetype published=\"TRUE\"><concept><identifier>  id.v1  </identifier><text> T </text>"
      "</concept></archetype><archetype published=\"1\"/><archetype published=\"maybe\"/>");
  ASSERT_EQ(xml->count(), 3);
  EXPECT_EQ(xml->GetArchetype(0)->ArchetypeID(), "id.v1");
  EXPECT_EQ(xml->GetArchetype(0)->Text(), "T");
  EXPECT_TRUE(xml->GetArchetype(0)->Published());
  EXPECT_TRUE(xml->GetArchetype(1)->Published());
  EXPECT_FALSE(xml->GetArchetype(2)->Published());
  EXPECT_EQ(xml->GetArchetype(1)->ArchetypeID(), "");
  TRef<IArchetypeCollection> json = TArchetypeCollection::Create();
  json->LoadFromJSON(TJSONText::CreateFromString(
                         "{\"archetypes\":[{\"archetype\":{\"concept\":{\"identifier\":\"  id.v1  \"}}},"
                         "{\"archetype\":{\"published\":false}}]}"),
                     TArchetypeJSONFormat::json_archetype, "");
  EXPECT_EQ(json->GetArchetype(0)->ArchetypeID(), "  id.v1  ");
  EXPECT_TRUE(json->GetArchetype(0)->Published());
  EXPECT_FALSE(json->GetArchetype(1)->Published());
  // The key is trimmed when the archetype is added, not when it is read.
  EXPECT_EQ(json->ArchetypeByName("id.v1"), nullptr);
  EXPECT_NE(json->ArchetypeAsString(0).find("<identifier>id.v1</identifier>"), std::string::npos);
}

TEST_F(ArchetypeModelTest, HashAndCodingSystem) {
  TArchetype* a = Doc->Add("a");
  a->SetArchetypeID("openEHR-EHR-OBSERVATION.blood_pressure.v1");
  EXPECT_EQ(a->HashValue(), TextToHashCode(a->ArchetypeID()));
  EXPECT_EQ(a->HashValue().rfind("99A-", 0), 0u);
  EXPECT_EQ(a->HashValue().size(), 20u);
  EXPECT_EQ(a->CodingSystem(), a->HashValue());
  Setting("USE_ARCHETYPE_HASH", "0");
  EXPECT_EQ(a->CodingSystem(), a->ArchetypeID());
}

TEST_F(ArchetypeModelTest, VersionComparison) {
  struct Case {
    int version;
    const char* revision;
    int otherVersion;
    int otherRevision;
    bool later, earlier;
  } cases[] = {
      {2, "3", 2, 2, true, false}, {2, "3", 2, 3, false, false}, {2, "x", 2, 1, false, true},
      {3, "", 2, 9, true, false},  {0, "1", 1, 2, false, true},  {1, " 4 ", 1, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + "." + c.revision);
    TArchetype* a = Doc->Add("a");
    a->Description().SetVersion(c.version);
    a->Description().SetRevision(c.revision);
    EXPECT_EQ(a->isLaterVersionThan(c.otherVersion, c.otherRevision), c.later);
    EXPECT_EQ(a->isEarlierVersionThan(c.otherVersion, c.otherRevision), c.earlier);
    TArchetype* other = Doc->Add("b");
    other->Description().SetVersion(c.otherVersion);
    other->Description().SetRevision(std::to_string(c.otherRevision));
    EXPECT_EQ(a->isLaterVersionThan(*other), c.later);
  }
  TArchetype* odd = Doc->Add("odd");
  odd->Description().SetRevision("two");
  TArchetype* plain = Doc->Add("plain");
  EXPECT_FALSE(plain->isLaterVersionThan(*odd));
}

TEST_F(ArchetypeModelTest, ClonesCarryTheXMLForm) {
  TArchetype* a = Doc->Add("a");
  a->SetArchetypeID("a");
  a->SetDebugging(true);
  a->Ontology().TerminologyDefinition().AddTermDefinition("at0000", "en", "A", "", "", "");
  TRef<IArchetypeCollection> copy = TArchetypeCollection::Create();
  TArchetype* clone = a->Clone(*copy, -1);
  EXPECT_TRUE(clone->ReadOnly());
  EXPECT_FALSE(clone->Debugging());
  EXPECT_EQ(clone->Ontology().TerminologyDefinition().TermDefinitionText("at0000"), "A");
  EXPECT_EQ(copy->ArchetypeAsString(0), Doc->ArchetypeAsString(0));
}

TEST_F(ArchetypeModelTest, UsedArchetypeIds) {
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><uses><use> B </use><USE>a</USE><use>A</use><other>c</other></uses></archetype>");
  TUses& uses = doc->GetArchetype(0)->UsesArchetypes();
  EXPECT_EQ(uses.UsedArchetypes().CommaText(), "a,B");
  EXPECT_EQ(uses.DisplayString(), "Uses 2 Archetype(s)");
  ASSERT_EQ(uses.Count(), 2);
  EXPECT_EQ(uses.GetChild(1)->DisplayString(), "B");
  EXPECT_EQ(uses.GetChild(1), uses.GetChild(1));
  // Writing refreshes the list from the definition's archetype references (none here), each
  // element that uses an archetype ending its branch.
  std::string xml = doc->SaveToString();
  EXPECT_NE(xml.find("<uses />"), std::string::npos) << xml;
  // `uses` belongs to the first document, used again below.
  const TRef<IArchetypeCollection> usesDocument = doc;
  doc = FromArchetypes(
      "<archetype><uses><use>stale</use></uses><definition><DataGroup>"
      "<DataElement elementType=\"mtArchetype\"><useArchetype><archetypeID>b.v1</archetypeID></useArchetype></DataElement>"
      "<DataGroup><DataElement elementType=\"mtArchetype\"><useArchetype><archetypeID>A.v1</archetypeID></useArchetype>"
      "</DataElement><DataElement elementType=\"mtString\"/></DataGroup>"
      "</DataGroup></definition></archetype>");
  xml = doc->SaveToString();
  EXPECT_NE(xml.find("<uses><use>A.v1</use><use>b.v1</use></uses>"), std::string::npos) << xml;
  TRef<IJSONText> json = TJSONText::Create();
  doc->SaveToJSON(json, TArchetypeJSONFormat::json_archetype);
  EXPECT_EQ(json->GetStringAt(".archetypes[0].archetype.uses[1]"), "b.v1");
  TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
  back->LoadFromJSON(json, TArchetypeJSONFormat::json_archetype, "");
  EXPECT_EQ(back->SaveToString(), xml);
  TStringList replaced;
  replaced.Add("z");
  uses.SetUsedArchetypes(replaced);
  uses.SetUsedArchetypes(uses.UsedArchetypes());
  EXPECT_EQ(uses.UsedArchetypes().CommaText(), "z");
  TStringList codes;
  EXPECT_EQ(doc->GetArchetype(0)->UsedATCodes(codes), 0);
  EXPECT_EQ(codes.Count(), 0);
}

TEST_F(ArchetypeModelTest, OntologyDefaultsAndCodeLists) {
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><ontology defaultOntology=\"\"/></archetype><archetype><ontology "
      "defaultOntology=\"LN\"/></archetype>");
  EXPECT_EQ(doc->GetArchetype(0)->Ontology().DefaultOntology(), "SNOMED-CT");
  EXPECT_EQ(doc->GetArchetype(1)->Ontology().DefaultOntology(), "LN");
  TOntology& ontology = doc->GetArchetype(0)->Ontology();
  TTermDefinitionManager& terms = ontology.TerminologyDefinition();
  terms.AddTermDefinition("at0002", "en", "Diastolic", "", "", "");
  terms.AddTermDefinition("at0001", "de", "Systolisch", "", "", "");
  terms.AddTermDefinition("at0001", "en", "Systolic", "", "", "");
  terms.AddTermBinding("at0001", "LN", "8480-6", "Systolic");
  ontology.ConstraintDefinition().AddConstraintDefinition("ac0001", "en", "Site", "Any");
  ontology.ConstraintDefinition().AddConstraintBinding("ac0001", "SNOMED-CT", "SM-<<1");
  struct Case {
    TCodeType type;
    std::vector<std::string> rows;
  } cases[] = {
      {TCodeType::ctTermDefinition, {"at0001^Systolic^en^^^", "at0002^Diastolic^en^^^"}},
      {TCodeType::ctTermBinding, {"at0001^^L^8480-6^^LN"}},
      {TCodeType::ctConstraintDefinition, {"ac0001^Site^en^^^"}},
      {TCodeType::ctConstraintBinding, {"ac0001^SM-<<1^SNOMED-CT^^^"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TRef<IHL7CEList> list = MakeRef<TCEDecoder>();
    ontology.CodeList(list, c.type);
    std::vector<std::string> rows;
    for (int i = 0; i < list->GetCount(); ++i) {
      const TRef<IHL7CE> ce = list->GetItem(i);
      rows.push_back(ce->GetIdentifier() + "^" + ce->GetText() + "^" + ce->GetNameOfCodingSystem() +
                     "^" + ce->GetAlternateIdentifier() + "^" + ce->GetAlternateText() + "^" +
                     ce->GetNameOfAlternateCodingSystem());
    }
    EXPECT_EQ(rows, c.rows);
  }
  try {
    ontology.CodeList(MakeRef<TCEDecoder>(), static_cast<TCodeType>(9));
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unknown code type");
  }
}

}  // namespace
}  // namespace halyard
