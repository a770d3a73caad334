#include "archetype/ArchetypeTerms.h"

#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeOntology.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7UtilCompare.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

// Every member has a default, so that a case names only the components it sets.
struct CE {
  std::string id{}, text{}, system{}, altId{}, altText{}, altSystem{};
  bool operator==(const CE&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CE& ce) {
  return out << ce.id << "^" << ce.text << "^" << ce.system << "^" << ce.altId << "^" << ce.altText
             << "^" << ce.altSystem;
}

CE Read(const TRef<IHL7CE>& ce) {
  return {ce->GetIdentifier(),  ce->GetText(),          ce->GetNameOfCodingSystem(),
          ce->GetAlternateIdentifier(), ce->GetAlternateText(), ce->GetNameOfAlternateCodingSystem()};
}

class ArchetypeTermsTest : public ArchetypeTest {
 protected:
  void SetUp() override {
    ArchetypeTest::SetUp();
    Archetype = Doc->Add("bp");
    Archetype->SetArchetypeID("bp");
  }
  TTermDefinitionManager& Terms() { return Archetype->Ontology().TerminologyDefinition(); }
  // Pressure terms in en and de with the bindings the look-ups are tried on.
  void AddPressureTerms() {
    TTermDefinitionManager& t = Terms();
    t.AddTermDefinition("at0001", "en", "Systolic", "Peak pressure", "", "");
    t.AddTermDefinition("at0001", "de", "Systolisch", "Spitzendruck", "", "");
    t.AddTermDefinition("at0002", "en", "Diastolic", "", "", "");
    t.AddTermDefinition("at0003", "en", "Mean", "Mean pressure", "", "");
    t.AddTermDefinition("at0004", "en", "Cuff", "Cuff size", "", "");
    t.AddTermBinding("at0001", "LN", "8480-6", "Systolic blood pressure");
    t.AddTermBinding("at0001", "SNOMED-CT", "271649006", "");
    t.AddTermBinding("at0002", "SNOMED-CT", "271650006", "Diastolic blood pressure");
    t.AddTermBinding("at0004", "LOCAL", "CUFF", "");
  }
  // The first archetype's terms of a fresh document read from the text.
  TTermDefinitionManager& ReadBack(const std::string& xml) {
    Back = TArchetypeCollection::Create();
    Back->LoadFromString(xml, "");
    return Back->GetArchetype(0)->Ontology().TerminologyDefinition();
  }
  TTermDefinitionManager& ReadFragment(const std::string& archetypes) {
    Back = FromArchetypes(archetypes);
    return Back->GetArchetype(0)->Ontology().TerminologyDefinition();
  }
  std::string ArchetypeXML() { return Doc->ArchetypeAsString(0); }

  TRef<IArchetypeCollection> Doc = TArchetypeCollection::Create();
  TRef<IArchetypeCollection> Back;
  TArchetype* Archetype = nullptr;
};

TEST_F(ArchetypeTermsTest, NextATCode) {
  struct Case {
    std::vector<const char*> codes;
    bool newPrefix;
    const char* next;
  } cases[] = {
      {{}, false, "at0001"},
      {{"at0000", "at0003", "at0003.1"}, false, "at0004"},
      {{"at0000", "at0007"}, false, "at0008"},
      {{"at9999"}, false, "at10000"},
      {{"AT0005", "ac0009", "at"}, false, "at0001"},
      {{"at0004"}, true, "at_1_0001"},
      {{"at0004", "at_1_0002"}, true, "at_1_0003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    TTermDefinitionManager terms(nullptr, nullptr);
    for (const char* code : c.codes) terms.AddTermDefinition(code, "en", "t", "", "", "");
    if (c.newPrefix) terms.NewAtCodePrefix();
    EXPECT_EQ(terms.NextATCode(), c.next);
  }
  struct Prefix {
    const char* before;
    const char* after;
  } prefixes[] = {{"at", "at_1_"}, {"at_1_", "at_2_"}, {"at_x_", "at_1_"}, {"at_9", "at_10_"}};
  for (const Prefix& p : prefixes) {
    TTermDefinitionManager terms(nullptr, nullptr);
    terms.SetATCodePrefix(p.before);
    terms.NewAtCodePrefix();
    EXPECT_EQ(terms.ATCodePrefix(), p.after);
  }
}

TEST_F(ArchetypeTermsTest, NewRowsGetGeneratedCodes) {
  EXPECT_EQ(Terms().InsertTermDefinition("Cuff size"), "at0001");
  EXPECT_EQ(Terms().InsertTermDefinition("Position"), "at0002");
  EXPECT_EQ(Terms().TermDefinitionText("at0002"), "Position");
  EXPECT_EQ(Terms().TermDefinitionDescription("AT0002"), "Position");
  Terms().UpdateTermDefinitionDescription("at0002", "", "Body position");
  EXPECT_EQ(Terms().TermDefinitionText("at0002"), "Body position");
  EXPECT_EQ(Terms().HelpTextForTerm("at0002"), "Body position");
  Terms().UpdateTermDefinitionDescription("at0009", "", "nothing");
  EXPECT_EQ(Terms().TermDefinition().RowCount(), 2);
  EXPECT_EQ(Terms().TermDefinition().Caption(4), "Quality Control");
  EXPECT_EQ(Terms().TermDefinition().Caption(2), "Text");
}

TEST_F(ArchetypeTermsTest, PreferredLanguage) {
  struct Case {
    const char* configured;
    std::vector<const char*> languages;
    const char* preferred;
  } cases[] = {
      {nullptr, {}, "en"},          {"fr", {}, "fr"},           {"", {}, "en"},
      {"en", {"de"}, "de"},         {"EN", {"de", "en"}, "EN"}, {"it", {"en", "de"}, "en"},
      {"de", {"en", "de"}, "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferred);
    if (c.configured) Setting("DEFAULT_LANGUAGE", c.configured);
    TArchetype* archetype = Doc->Add("x");
    TTermDefinitionManager& terms = archetype->Ontology().TerminologyDefinition();
    int code = 0;
    for (const char* language : c.languages)
      terms.AddTermDefinition("at000" + std::to_string(++code), language, "t", "", "", "");
    EXPECT_EQ(terms.PreferredLanguage(), c.preferred);
  }
  // Kept once worked out; changed only to a language the definitions have.
  TTermDefinitionManager& terms = Terms();
  terms.AddTermDefinition("at0001", "de", "Systolisch", "", "", "");
  terms.AddTermDefinition("at0001", "en", "Systolic", "", "", "");
  Setting("DEFAULT_LANGUAGE", "de");
  EXPECT_EQ(terms.PreferredLanguage(), "de");
  EXPECT_EQ(terms.TermDefinitionText("at0001"), "Systolisch");
  terms.SetPreferredlanguage("fr");
  EXPECT_EQ(terms.PreferredLanguage(), "de");
  terms.SetPreferredlanguage("en");
  EXPECT_EQ(terms.TermDefinitionText("at0001"), "Systolic");
  TStringList languages;
  terms.AvailableLanguages(languages);
  EXPECT_EQ(languages.CommaText(), "de,en");
}

TEST_F(ArchetypeTermsTest, ExpandTermBinding) {
  Setting("USE_ARCHETYPE_HASH", "0");
  AddPressureTerms();
  struct Case {
    const char* code;
    const char* terminology;
    CE expected;
    bool result;
  } cases[] = {
      // A binding in the terminology asked for; the SNOMED CT name becomes SCT.
      {"at0001", "SNOMED-CT", {"271649006", "Systolic", "SCT"}, true},
      {"at0001", "ln", {"8480-6", "Systolic blood pressure", "LN"}, true},
      // Bound only to SNOMED CT, asked for LN: the first binding of the code.
      {"at0002", "LN", {"271650006", "Diastolic blood pressure", "SCT"}, true},
      // A definition without binding: the code in the archetype's own coding system.
      {"at0003", "LN", {"at0003", "Mean", "bp"}, false},
      // No definition at all.
      {"at0099", "LN", {"at0099", "", "bp"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::string(" ") + c.terminology);
    TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
    EXPECT_EQ(Terms().ExpandTermBinding(c.code, ce, c.terminology), c.result);
    EXPECT_EQ(Read(ce), c.expected);
  }
}

TEST_F(ArchetypeTermsTest, ExpandTermBindingPathology) {
  Setting("USE_ARCHETYPE_HASH", "1");
  AddPressureTerms();
  const std::string hash = TextToHashCode("bp");
  struct Case {
    const char* code;
    const char* terminology;
    CE expected;
    bool result;
  } cases[] = {
      // The pathology pair: LOINC first, SNOMED CT as the alternate.
      {"at0001", "SNOMED-CT", {"8480-6", "Systolic blood pressure", "LN", "271649006", "", "SCT"}, true},
      {"at0001", "LN", {"8480-6", "Systolic blood pressure", "LN"}, true},
      // No LOINC binding: the asked terminology fills the primary triplet.
      {"at0002", "SNOMED-CT", {"271650006", "Diastolic blood pressure", "SCT"}, true},
      // Neither: the first binding of the code, whatever its terminology.
      {"at0004", "LN", {"CUFF", "Cuff", "LOCAL"}, true},
      {"at0003", "LN", {"at0003", "Mean", hash}, false},
      {"at0099", "SNOMED-CT", {"at0099", "", hash}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::string(" ") + c.terminology);
    TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
    EXPECT_EQ(Terms().ExpandTermBindingPathology(c.code, ce, c.terminology), c.result);
    EXPECT_EQ(Read(ce), c.expected);
  }
}

TEST_F(ArchetypeTermsTest, OrdinalsDefinitionsAndLists) {
  Setting("USE_ARCHETYPE_HASH", "0");
  AddPressureTerms();
  TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
  EXPECT_TRUE(Terms().ExpandTermBindingOrdinal("at0001", ce, 3, "LN"));
  EXPECT_EQ(Read(ce), (CE{"8480-6", "Systolic blood pressure", "LN", "3", "", "ORDINAL"}));
  ce = MakeRef<TDefaultCE>();
  EXPECT_FALSE(Terms().ExpandTermBindingOrdinal("at0003", ce, 1, "LN"));
  EXPECT_EQ(Read(ce), (CE{"at0003", "Mean", "bp", "1", "", "ORDINAL"}));
  ce = MakeRef<TDefaultCE>();
  EXPECT_TRUE(Terms().ExpandTermDefinition("AT0001", ce));
  EXPECT_EQ(Read(ce), (CE{"at0001", "Systolic", "L"}));
  ce = MakeRef<TDefaultCE>();
  EXPECT_TRUE(Terms().ExpandTermDefinitionForOrdinal("at0001", ce));
  EXPECT_EQ(ce->GetText(), "Peak pressure");
  EXPECT_TRUE(Terms().ExpandTermDefinitionForOrdinal("at0002", ce));
  EXPECT_EQ(ce->GetText(), "Diastolic");
  ce = MakeRef<TDefaultCE>();
  EXPECT_FALSE(Terms().ExpandTermDefinition("at0099", ce));
  EXPECT_EQ(Read(ce), (CE{"at0099"}));

  TStringList codes;
  codes.Add("at0001");
  codes.Add("at0099");
  TRef<IHL7CEList> list = MakeRef<TCEDecoder>();
  EXPECT_TRUE(Terms().ExpandTermBindingList(codes, list, "LN"));
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetItem(0)->GetIdentifier(), "8480-6");
  EXPECT_EQ(list->GetItem(1)->GetIdentifier(), "at0099");
  TRef<IHL7CEList> definitions = MakeRef<TCEDecoder>();
  EXPECT_FALSE(Terms().ExpandTermDefinitionList(TStringList(), definitions));
  codes.Delete(0);
  EXPECT_FALSE(Terms().ExpandTermDefinitionList(codes, definitions));
  TRef<IHL7CEList> all = MakeRef<TCEDecoder>();
  EXPECT_TRUE(Terms().ExpandTermBindingAllCodeSystems("at0001", all));
  ASSERT_EQ(all->GetCount(), 2);
  EXPECT_EQ(Read(all->GetItem(0)), (CE{"8480-6", "Systolic blood pressure", "LN"}));
  EXPECT_EQ(Read(all->GetItem(1)), (CE{"271649006", "", "SCT"}));
  EXPECT_FALSE(Terms().ExpandTermBindingAllCodeSystems("AT0001", MakeRef<TCEDecoder>()));
  EXPECT_TRUE(Terms().TermBindingExists("8480-6", "LN"));
  EXPECT_FALSE(Terms().TermBindingExists("8480-6", "ln"));
  EXPECT_FALSE(Terms().TermBindingExists("at0001", "LN"));
}

TEST_F(ArchetypeTermsTest, XMLGroupsRowsAndReadsThemBack) {
  TTermDefinitionManager& t = Terms();
  t.AddTermDefinition("at0002", "en", "Diastolic", "Minimum", "", "");
  t.AddTermDefinition("at0001", "en", "Systolic", "Peak", "QD", "checked");
  t.AddTermDefinition("at0001", "de", "Systolisch", "", "", "");
  t.AddTermDefinition("at0005", "", "No language", "", "", "");
  t.AddTermBinding("at0001", "SNOMED-CT", "271649006", "");
  t.AddTermBinding("at0001", "", "X1", "");
  const std::string xml = ArchetypeXML();
  EXPECT_NE(xml.find("<termDefinitions><termDefinition language=\"\"><item localCode=\"at0005\">"
                     "<text>No language</text><description /><provenance /><qualityControl /></item>"
                     "</termDefinition><termDefinition language=\"de\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<termBindings><termBinding terminology=\"\"><binding localCode=\"at0001\" "
                     "targetCode=\"X1\" /></termBinding><termBinding terminology=\"SNOMED-CT\">"),
            std::string::npos)
      << xml;
  TTermDefinitionManager& back = ReadBack(xml);
  EXPECT_EQ(back.TermDefinition().RowCount(), 4);
  EXPECT_EQ(back.TermBinding().RowCount(), 2);
  EXPECT_EQ(Back->ArchetypeAsString(0), xml);
}

TEST_F(ArchetypeTermsTest, XMLReadingRules) {
  const std::string archetype =
      "<archetype><ontology atCodePrefix=\"\">"
      "<termDefinitions><termDefinition language=\"en\">"
      "<item localCode=\"at0001\"><text> Systolic </text><description>Peak</description></item>"
      "<anyName localCode=\"at0002\"><text>Diastolic</text></anyName>"
      "</termDefinition><other language=\"fr\"><item localCode=\"at0009\"/></other></termDefinitions>"
      "<termBindings><termBinding terminology=\"LOINC\">"
      "<binding localCode=\"at0001\" targetCode=\"8480-6\"/>"
      "<binding localCode=\"at0002\" targetCode=\"\"/>"
      "<x localCode=\"at0002\" targetCode=\"8462-4\"/>"
      "</termBinding></termBindings></ontology></archetype>";
  TTermDefinitionManager& terms = ReadFragment(archetype);
  EXPECT_EQ(terms.ATCodePrefix(), "at");
  ASSERT_EQ(terms.TermDefinition().RowCount(), 2);
  EXPECT_EQ(terms.TermDefinitionText("at0001"), "Systolic");
  EXPECT_EQ(terms.HelpTextForTerm("at0002"), "");
  ASSERT_EQ(terms.TermBinding().RowCount(), 2);
  // "LOINC" is kept as "LN"; the binding takes its definition's text as it was read.
  EXPECT_EQ(terms.TermBinding().Value(0, TTermDefinitionManager::tbTerminology), "LN");
  EXPECT_EQ(terms.TermBinding().Value(0, TTermDefinitionManager::tbText), "Systolic");
  EXPECT_NE(Back->ArchetypeAsString(0).find("<termBinding terminology=\"LN\">"), std::string::npos);
  // Blanks around the name do not keep it from being "LN": it is written without them.
  EXPECT_EQ(TerminologyStorageName(" LOINC "), "LN");
  EXPECT_EQ(TerminologyStorageName("loinc"), "loinc");

  // Loading twice doubles the rows unless same-keyed rows are replaced.
  TXMLDoc doc;
  doc.ReadFromString(archetype);
  TXMLNode* ontology = doc.Root()->NodeByName("ontology");
  terms.LoadFromXML(ontology);
  EXPECT_EQ(terms.TermDefinition().RowCount(), 4);
  EXPECT_EQ(terms.TermBinding().RowCount(), 4);
  TTermDefinitionManager checked(nullptr, Back->GetArchetype(0));
  checked.SetCheckForExistingCode(true);
  checked.LoadFromXML(ontology);
  checked.LoadFromXML(ontology);
  EXPECT_EQ(checked.TermDefinition().RowCount(), 2);
  EXPECT_EQ(checked.TermBinding().RowCount(), 2);
}

TEST_F(ArchetypeTermsTest, JSONGivesBackBothLanguages) {
  AddPressureTerms();
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  Terms().SaveToJSON(object);
  TTermDefinitionManager back(nullptr, Archetype);
  back.LoadFromJSON(TJSONText::CreateFromString(TRef<IJSONValue>(object)->GetasText())
                        ->GetRoot()
                        ->GetasObject());
  EXPECT_EQ(back.TermDefinition().RowCount(), 5);
  EXPECT_EQ(back.TermBinding().RowCount(), 4);
  TRef<IJSONObject> again = MakeRef<TJSONObject>();
  back.SaveToJSON(again);
  EXPECT_EQ(TRef<IJSONValue>(again)->GetcompactText(), TRef<IJSONValue>(object)->GetcompactText());

  // Empty managers write the two objects without arrays; a missing prefix reads "at".
  TTermDefinitionManager empty(nullptr, Archetype);
  TRef<IJSONObject> none = MakeRef<TJSONObject>();
  empty.SaveToJSON(none);
  EXPECT_EQ(TRef<IJSONValue>(none)->GetcompactText(),
            "{\"atCodePrefix\":\"at\",\"termDefinitions\":{},\"termBindings\":{}}");
  TTermDefinitionManager fromJSON(nullptr, Archetype);
  fromJSON.SetATCodePrefix("zz");
  fromJSON.LoadFromJSON(TJSONText::CreateFromString(
                            "{\"termDefinitions\":{\"termDefinition\":[{\"language\":\"en\"}]},"
                            "\"termBindings\":{\"termBinding\":[{\"terminology\":\"LOINC\",\"bindings\":"
                            "[{\"localCode\":\"at1\",\"targetCode\":\"\"},"
                            "{\"localCode\":\"at1\",\"targetCode\":\"X\"}]}]}}")
                            ->GetRoot()
                            ->GetasObject());
  EXPECT_EQ(fromJSON.ATCodePrefix(), "at");
  EXPECT_EQ(fromJSON.TermDefinition().RowCount(), 0);
  ASSERT_EQ(fromJSON.TermBinding().RowCount(), 1);
  EXPECT_EQ(fromJSON.TermBinding().Value(0, TTermDefinitionManager::tbTerminology), "LN");
  EXPECT_THROW(fromJSON.LoadFromJSON(TJSONText::CreateFromString(
                                         "{\"termDefinitions\":{\"termDefinition\":[{\"definitions\":[]}]}}")
                                         ->GetRoot()
                                         ->GetasObject()),
               Exception);
}

TEST_F(ArchetypeTermsTest, TheWholeDescriptionIsWritten) {
  const std::string twoLines = "Peak pressure\nduring systole";
  Terms().AddTermDefinition("at0001", "en", "Systolic", twoLines, "", "");
  TTermDefinitionManager& back = ReadBack(ArchetypeXML());
  EXPECT_EQ(back.HelpTextForTerm("at0001"), twoLines);
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  Terms().SaveToJSON(object);
  EXPECT_NE(TRef<IJSONValue>(object)->GetcompactText().find("Peak pressure\\nduring systole"),
            std::string::npos);
  // Texts longer than the column widths stay whole.
  const std::string longText(600, 'x');
  Terms().AddTermDefinition("at0002", "en", longText, longText, "", "");
  EXPECT_EQ(Terms().TermDefinitionText("at0002"), longText);
}

TEST_F(ArchetypeTermsTest, ADLText) {
  TTermDefinitionManager& t = Terms();
  t.AddTermDefinition("at0001", "en", "Systolic", "Peak", "QD", "");
  t.AddTermDefinition("at0000", "en", "Pressure", "", "", "ok");
  t.AddTermDefinition("at0000", "de", "Druck", "", "", "");
  t.AddTermBinding("at0001", "LN", "8480-6", "");
  TStringBuffer definitions(0, 64);
  definitions.SetTextLineBreakStyle(tlbsLF);
  t.WriteDefinitionsToADL(definitions, 1);
  EXPECT_EQ(definitions.Data(),
            "\t[\"de\"] = <\n\t\titems = <\n\t\t\t[\"at0000\"] = <\n\t\t\t\ttext = <\"Druck\">\n"
            "\t\t\t\tdescription = <\"\">\n\t\t\t>\n\t\t>\n\t>\n"
            "\t[\"en\"] = <\n\t\titems = <\n\t\t\t[\"at0000\"] = <\n\t\t\t\ttext = <\"Pressure\">\n"
            "\t\t\t\tdescription = <\"\">\n\t\t\t\tprovenance = <\"ok\">\n\t\t\t>\n"
            "\t\t\t[\"at0001\"] = <\n\t\t\t\ttext = <\"Systolic\">\n\t\t\t\tdescription = <\"Peak\">\n"
            "\t\t\t\tqualityControl = <\"QD\">\n\t\t\t>\n\t\t>\n\t>\n");
  TStringBuffer bindings(0, 64);
  bindings.SetTextLineBreakStyle(tlbsLF);
  t.WriteBindingsToADL(bindings, 0);
  EXPECT_EQ(bindings.Data(),
            "[\"LN\"] = <\n\titems = <\n\t\t[\"at0001\"] = <[LN::8480-6]>\n\t>\n>\n");
  TTermDefinitionManager empty(nullptr, nullptr);
  TStringBuffer nothing(0, 64);
  empty.WriteDefinitionsToADL(nothing, 0);
  empty.WriteBindingsToADL(nothing, 0);
  EXPECT_EQ(nothing.Data(), "");
}

}  // namespace
}  // namespace halyard
