// The registrar's code sets: fetched from the server when it answers (else the local copy),
// graphing groups expanded through the LOINC groups, service IDs localised, a failed fetch that
// stays empty until a reload, the LOINC comment rule, the identifier-type defaults, preferred
// LOINC names, the name manager's memory and the LOINC index codes.
#include <gtest/gtest.h>

#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/HL7RegistrarFixture.h"
#include "hl7client/registrar/HL7LOINCNameManager.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using Strings = std::vector<std::string>;

Strings Items(const TStringList& list) {
  return {list.begin(), list.end()};
}

TRef<IHL7CE> CodeCE(const std::string& id, const std::string& text, const std::string& system,
                const std::string& altID = "", const std::string& altText = "",
                const std::string& altSystem = "") {
  auto ce = MakeRef<TDefaultCE>();
  ce->SetIdentifier(id);
  ce->SetText(text);
  ce->SetNameOfCodingSystem(system);
  ce->SetAlternateIdentifier(altID);
  ce->SetAlternateText(altText);
  ce->SetNameOfAlternateCodingSystem(altSystem);
  return ce;
}

// The code-set reply: lines joined by an escaped line break, "|" escaped.
std::string CodeSetReply(const Strings& lines) {
  // The whole set travels in one field value. The line break is CR LF in HL7 hex escapes and "A|B"
  // becomes "A\F\B", because a raw carriage return would end the segment and a raw bar the field.
  // No other delimiter is escaped, so keep them out of the lines.
  std::string value;
  for (const std::string& line : lines) {
    if (!value.empty()) value += "\\X0D\\\\X0A\\";
    for (char c : line) value += c == '|' ? std::string("\\F\\") : std::string(1, c);
  }
  return RegistrarRPCReply({value});
}

using HL7RegistrarCodeSetsTest = THL7RegistrarServerTest;

TEST_F(HL7RegistrarCodeSetsTest, GraphingGroupsExpandThroughTheLOINCGroups) {
  // A line holds code, bar, name, equals sign and members. The replies are used in the order
  // queued, so the graphing set must come before the LOINC set.
  Main->QueueReply(CodeSetReply({"G|Graph=L1,X"}));
  Main->QueueReply(CodeSetReply({"L1|Lipids=A,B"}));
  TStringList list;
  Registrar->ExpandLocalCode("graphing_groups", "G", list);
  // L1 and X are the members of G. L1 is also a LOINC group and adds A and B after them; X names
  // no group and adds nothing.
  EXPECT_EQ(Items(list), (Strings{"L1", "X", "A", "B"}));
  EXPECT_EQ(Requests(), 2u);
  EXPECT_NE(Main->Requests()[0].Body.find("Codeset^GRAPHING_GROUPS"), std::string::npos);
  EXPECT_EQ(Global().Values().at("LOINC_CODES/L1|Lipids"), "A,B") << "the local copy";
  // L1 is a group of the LOINC set only, so asking for it among the graphing groups raises, and
  // the list keeps its four items.
  ExpectRaises<EHL7ConfigError>([&] { Registrar->ExpandLocalCode("GRAPHING_GROUPS", "L1", list); },
                                "No Entries for: L1");
  Registrar->ExpandLocalCode("OTHER_SET", "G", list);
  EXPECT_EQ(list.Count(), 4) << "another name does nothing";

  // Forgotten by name in any case; made again from the local copy while the server is away.
  Registrar->ConfigurationEdited("CX_DEFAULTS");
  Registrar->ConfigurationEdited("loinc_codes");
  Manager->Alive = false;
  TStringList again;
  Registrar->ExpandLocalCodebyIndex("LOINC_CODES", 0, again);
  EXPECT_EQ(Items(again), (Strings{"A", "B"}));
  Registrar->ExpandLocalCode("GRAPHING_GROUPS", "G", again);
  EXPECT_EQ(Requests(), 2u) << "no set was fetched again";
}

TEST_F(HL7RegistrarCodeSetsTest, AFailedFirstFetchStaysEmptyUntilReload) {
  Main->QueueFailure([] { throw EHL7ServerNotAccessible("Unable to contact Server"); });
  TStringList list;
  // The first call passes the server's exception on. The next one finds the set empty and raises
  // the configuration error instead.
  EXPECT_THROW(Registrar->ExpandLocalCode("DISEASE_GROUPS", "DIAB", list),
               EHL7ServerNotAccessible);
  ExpectRaises<EHL7ConfigError>([&] { Registrar->ExpandLocalCode("DISEASE_GROUPS", "DIAB", list); },
                                "No Entries for: DIAB");
  Main->QueueReply(CodeSetReply({"DIAB|Diabetes=E10,E11"}));
  TStringList selection;
  // The last argument asks for a reload, which takes the queued reply. The selection shows code
  // and name without the members.
  Registrar->GetCodeSelectionList("Disease_Groups", selection, true);
  EXPECT_EQ(Items(selection), Strings{"DIAB=Diabetes"});
  Registrar->ExpandLocalCode("DISEASE_GROUPS", "diab", list);
  EXPECT_EQ(Items(list), (Strings{"E10", "E11"}));
}

TEST_F(HL7RegistrarCodeSetsTest, ServiceIDsAreLocalisedThroughTheResultGroups) {
  Main->QueueReply(CodeSetReply({"GLU|Glucose=2345-7-LN,glu-lab"}));
  TStringList list;
  // 123-Lab is in no group and is added as it came. The next one, glu-lab, belongs to GLU, so the
  // members of that group follow and then its code.
  Registrar->ExpandServiceID(CodeCE("123", "", "Lab"), list);
  Registrar->ExpandServiceID(CodeCE("glu", "", "lab"), list);
  EXPECT_EQ(Items(list), (Strings{"123-Lab", "2345-7-LN", "glu-lab", "GLU"}));
  struct Case {
    TRef<IHL7CE> ID;
    const char* Code;
    const char* Name;
  };
  // A service in a group takes the group's code and name, even over its own text. Outside a group
  // the code is identifier and system in upper case, "9-LAB", or the bare identifier when there is
  // no system, "x1"; an empty text makes the code serve as the name.
  const Case cases[] = {
      {CodeCE("2345-7", "Glucose serum", "LN"), "GLU", "Glucose"},
      {CodeCE("9", "", "Lab"), "9-LAB", "9-LAB"},
      {CodeCE("9", "Nine", "Lab"), "9-LAB", "Nine"},
      {CodeCE("x1", "", ""), "x1", "x1"},
      {CodeCE("x1", "Text", ""), "x1", "Text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    std::string code = "old", name = "old";
    Registrar->ServiceIDLocalName(c.ID, code, name);
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(name, c.Name);
  }
  // The provider composites exist only once the server has answered.
  Manager->Alive = false;
  TStringList providers;
  Registrar->ExpandProviderNumber("2426621b", providers);
  EXPECT_EQ(Items(providers), Strings{"2426621B"});
  std::string master, text;
  Registrar->MasterCodeFromCode("glu-lab", "cur", master, text);
  EXPECT_EQ(master + "/" + text, "GLU-LAB/cur") << "no server: the code itself";
}

TEST_F(HL7RegistrarCodeSetsTest, CommentCodesFollowTheSectionOrTheTextRule) {
  struct Case {
    const char* What;
    TRef<IHL7CE> ID;
    bool WithoutSection;
    bool WithSection;
  };
  // Once the comments section has an entry, it alone decides for LN codes, first or alternate:
  // 22222-2 is then no comment despite its text. Other codes go by their texts, and having no text
  // counts as a comment. "LN" must be in capitals.
  const Case cases[] = {
      {"listed LN code", CodeCE("11111-1", "Result", "LN"), false, true},
      {"unlisted LN code", CodeCE("22222-2", "Comment", "LN"), true, false},
      {"lower-case ln uses the text", CodeCE("11111-1", "Result", "ln"), false, false},
      {"alternate LN", CodeCE("L1", "", "L", "11111-1", "Result", "LN"), false, true},
      {"no texts", CodeCE("L2", "", "L"), true, true},
      {"comment in the alternate text", CodeCE("L3", "Lab ", "L", "", "comment", ""), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Registrar->IsLOINCCodeComment(c.ID), c.WithoutSection);
  }
  // The key alone lists the code; its value stays empty. The first pass must run before this,
  // while the section has no entry.
  Global().Set(kLOINCCommentsSection, "11111-1", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Registrar->IsLOINCCodeComment(c.ID), c.WithSection);
  }
  ExpectRaisesPrefix<EAssertionFailed>([&] { Registrar->IsLOINCCodeComment(nullptr); },
                                       "Assertion failure");
}

TEST_F(HL7RegistrarCodeSetsTest, IdentifierTypesComeFromTheServerOnceThenFromTheSettings) {
  // MFE-4 carries the table in its second component: the entries MR and PN, joined by an escaped
  // line break. The third item of PN is its namespace.
  Main->QueueReply(
      "MSH|^~\\&|SRV|FAC||C|20240601||MFR|R1|P|2.3.1\rMSA|AA\r"
      "MFE|MUP|||^MR=MR,\"Medical record number\"\\X0D\\\\X0A\\PN=PN,Pension,AUSDVA\r");
  // Values are comma text: a description with blanks stands in quotes.
  Global().Set(kCXDefaultsSection, "OLD", "OLD,gone");
  // Asked before the table exists, the refresh builds it, from the server first.
  Registrar->RefreshCX_Defaults();
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(Registrar->CX_Defaults().RecordCount(), 2);
  EXPECT_EQ(Registrar->CX_Defaults().Value(1, "AA_NamespaceID"), "AUSDVA");
  struct Case {
    const char* Type;
    const char* Description;
  };
  for (const Case& c : {Case{"mr", "Medical record number"}, Case{"PN", "Pension"},
                        Case{"XX", "XX"}, Case{"", "Unspecified"}}) {
    SCOPED_TRACE(c.Type);
    // A type is found in any letter case, an unknown one is its own description, and an empty one
    // reads "Unspecified".
    EXPECT_EQ(Registrar->CXDescription(c.Type), c.Description);
  }
  Global().Set(kCXDefaultsSection, "NI", "NI,\"National identifier\"");
  Registrar->RefreshCX_Defaults();
  EXPECT_EQ(Requests(), 1u) << "a refresh reads the settings only";
  EXPECT_EQ(Registrar->CXDescription("NI"), "National identifier");
  EXPECT_TRUE(Registrar->IsCXTrusted(nullptr));
}

TEST_F(HL7RegistrarCodeSetsTest, AFailedFetchOfIdentifierTypesIsLoggedAndTheSettingsServe) {
  // Unlike a failed code-set fetch, this one does not reach the caller: it is logged once and the
  // description comes from the settings.
  Main->QueueFailure([] { throw EHL7ServerNotAccessible("Unable to contact Server"); });
  Global().Set(kCXDefaultsSection, "MR", "MR,\"Medical record\"");
  EXPECT_EQ(Registrar->CXDescription("MR"), "Medical record");
  EXPECT_EQ(Log->LinesWith(kFailedRetrieveOfCXDefaults).size(), 1u);
}

TEST_F(HL7RegistrarCodeSetsTest, LOINCNamesComeFromThePreferredNamesThenTheGroups) {
  // The quotes keep the comma of "Glucose, serum" inside one name. LIP-1 is named here and in the
  // LIPIDS group, so the test can show which source wins.
  Folder.Write(kLOINCPreferredNamesFile,
               "Name,Code\r\n\"Glucose, serum\",2345-7\r\nSodium,2951-2\r\n,1111-1\r\n"
               "Potassium,2823-3\r\nLipids,LIP-1\r\n");
  Main->QueueReply(CodeSetReply({"LIPIDS|Lipid panel=lip-1"}));
  EXPECT_EQ(Registrar->LOINCLocalName("2345-7", "lab text"), "Glucose, serum");
  EXPECT_EQ(Registrar->LOINCLocalName("1111-1", "lab text"), "lab text") << "an empty name";
  EXPECT_EQ(Registrar->LOINCLocalName("LIP-1", "x"), "Lipid panel") << "the group wins";
  EXPECT_EQ(Registrar->LOINCLocalName("9999-9", ""), "9999-9");

  Global().Set(kLOINCCommentsSection, "8251-1", "");
  TRef<ILOINCNameManager> names = Registrar->LOINCNameManager();
  EXPECT_EQ(names->AlignLOINCName(CodeCE("2951-2", "Na", "LN")), "Sodium");
  // A code listed in the comments section gets an empty name, not its text.
  EXPECT_EQ(names->AlignLOINCName(CodeCE("8251-1", "Comment", "LN")), "");
  // When the first coding is local, the alternate LN coding supplies the name. Without any LN
  // coding, the code's own text is used, or its identifier if that is empty.
  EXPECT_EQ(names->AlignLOINCName(CodeCE("L9", "Lab", "L", "2823-3", "K", "LN")), "Potassium");
  EXPECT_EQ(names->AlignLOINCName(CodeCE("L9", "", "L")), "L9");
  EXPECT_EQ(names->AlignLOINCName(CodeCE("L9", "Lab nine", "L")), "Lab nine");

  // Remembered under the upper-cased code, and while the server is away.
  TRef<ILOINCNameManager> offline = Registrar->LOINCNameManager();
  Manager->Alive = false;
  // The text given while the server is away is remembered, so LIP-1 still gets "Lab lipids" once
  // the server is back. Only after Clear does the group name come through.
  EXPECT_EQ(offline->AlignLOINCName(CodeCE("lip-1", "Lab lipids", "LN")), "Lab lipids");
  Manager->Alive = true;
  EXPECT_EQ(offline->AlignLOINCName(CodeCE("LIP-1", "other", "LN")), "Lab lipids");
  offline->Clear();
  EXPECT_EQ(offline->AlignLOINCName(CodeCE("LIP-1", "other", "LN")), "Lipid panel");
  EXPECT_EQ(Requests(), 1u);
}

TEST_F(HL7RegistrarCodeSetsTest, DefaultProcedureCodesComeFromTheInstalledHook) {
  auto list = MakeRef<TCEDecoder>();
  Registrar->AddDefaultProcedureCodes(list);
  EXPECT_EQ(list->GetCount(), 0);
  SetDefaultProcedureCodesHook([](const TRef<IHL7CEList>& codes) {
    // Asking for the item one past the end adds it, so this hook appends: the count goes from 0 to
    // 1.
    codes->GetItem(codes->GetCount())->SetIdentifier("P1");
  });
  Registrar->AddDefaultProcedureCodes(list);
  // The hook is taken out before ASSERT_EQ, which can leave the test early and would otherwise let
  // it stay installed for later tests.
  SetDefaultProcedureCodesHook(nullptr);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItem(0)->GetIdentifier(), "P1");
}

}  // namespace
}  // namespace halyard
