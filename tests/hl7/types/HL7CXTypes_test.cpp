// Identifier kinds: the classifier's order, the pre-filled values of each kind and the tests of
// whether a value is of a kind.
#include "hl7/types/HL7CXTypes.h"

#include <gtest/gtest.h>

#include "hl7/HL7Fakes.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/util/HL7UtilCompare.h"
#include "support/LinesLog.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The enumeration has 37 kinds with ordinals 0 to 36, so 37 is the first value outside it.
constexpr TCXType kOutOfRange = static_cast<TCXType>(37);

// Supplies the registrar that decides what counts as home, and short ways to build identifiers for
// the classifier. Tests may replace the registrar's FAA and FAF, so home is whatever those hold at
// the time.
class CXTypes : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since the next line already uses Registrar.
    THL7RegistrarTest::SetUp();
    // An additional facility that still counts as home: an SR number under the home authority with
    // BRANCH is a home patient ID, with ELSEWHERE it is not.
    Registrar->FOtherFacilities.push_back(MakeRef<TDefaultHD>("BRANCH", "", ""));
  }

  // "HOME" stands for a copy of the registrar's HD, "" for an empty HD.
  TRef<IHL7HD> HD(const std::string& nameSpaceID, const TRef<IHL7HD>& home) {
    // Because a copy is handed out, a home match has to come from equal content and not from
    // sharing the registrar's object.
    if (nameSpaceID == "HOME") return CloneHD(home);
    return MakeRef<TDefaultHD>(nameSpaceID, "", "");
  }

  TRef<IHL7CX> CX(const std::string& id, const std::string& type, const std::string& authority,
                  const std::string& facility = "") {
    // An omitted facility becomes an empty HD, not a null one; absent HDs have their own test.
    return NewCX(id, type, HD(authority, Registrar->FAA), HD(facility, Registrar->FAF));
  }
};

}  // namespace

// Several rows would satisfy more than one test, so the order decides. NI wins whatever the
// authority, and FI under NZLMOH is the New Zealand facility while FI under another authority is
// cxMyPracticeID. Moving a test in the classifier can change the kind of identifiers that look
// unrelated to it.
TEST_F(CXTypes, ClassifierRunsItsTestsInOrder) {
  struct Case {
    const char* id;
    const char* type;
    const char* authority;
    // Set only in the SR and MR rows under the home authority, where it separates the home kinds
    // from the other ones.
    const char* facility;
    TCXType expected;
  };
  using enum TCXType;
  // The NOI rows are told apart by the number: 800363, 800364 and 800362 lead to three kinds.
  // Medicare depends on a valid number, not on the type code. Weighting 21234567 by
  // 1,3,7,9,1,3,7,9 gives 170, so the ninth digit must be 0: 2123456701 passes without a type,
  // 2123456711 fails even with MC. DVG, DVO and DVW ignore case in type and authority; plain cxDVA
  // ignores it in the type only, so DV under ausdva is cxNone.
  const Case cases[] = {
      {"1", "NI", "ANYONE", "", cxAUNationalUniqueIndividualIdentifier},
      {"1", "NI", "", "", cxAUNationalUniqueIndividualIdentifier},
      {"1", "NPI", "AUSHIC", "", cxAUNationalProviderIdentifier},
      {"8003630000000000", "NOI", "AUSHIC", "", cxAUContractedServiceProvider},
      {"8003640000000000", "NOI", "", "", cxAUGeneralSupportingOrganisations},
      {"8003620000000000", "NOI", "AUSHIC", "", cxAUNationalOrganisationIdentifier},
      {"1", "NPOI", "AUSHIC", "", cxAUNationalProviderOrganisationIdentifier},
      {"1", "NPI", "NZLMOH", "", cxNewZealandHPIForCommonPersonNumber},
      {"1", "NPI", "OTHER", "", cxNone},
      {"1", "NOI", "NZLMOH", "", cxNewZealandHPIForOrganisation},
      {"1", "FI", "NZLMOH", "", cxNewZealandHPIForFacility},
      {"1", "UPIN", "NZLMOH", "", cxNewZealandHPIForRoutingIndividualAtOrgOrFacility},
      {"1", "UPIN", "HOME", "", cxQuandrel},
      {"1", "L", "HOME", "", cxQuandrel},
      {"1", "SR", "HOME", "HOME", cxHomeQDPatientID},
      {"1", "SR", "HOME", "BRANCH", cxHomeQDPatientID},
      {"1", "SR", "HOME", "ELSEWHERE", cxOtherQDPatientID},
      {"1", "MR", "HOME", "HOME", cxHomeMedicalRecordNumber},
      {"1", "MR", "HOME", "ELSEWHERE", cxOtherMedicalRecordNumber},
      {"1", "MR", "HOSP", "", cxOtherMedicalRecordNumber},
      {"1", "mr", "HOSP", "", cxNone},
      {"2123456701", "", "AUSHIC", "", cxMedicare},
      {"2123456711", "MC", "AUSHIC", "", cxNone},
      {"", "PRES", "AUSHICPR", "", cxProviderNumber},
      {"anything", "NI2", "AUSHICPR", "", cxProviderNumber},
      {"1", "DVG", "AUSDVA", "", cxDVAGold},
      {"1", "dvg", "ausdva", "", cxDVAGold},
      {"1", "DVO", "AusDva", "", cxDVAOrange},
      {"1", "dvw", "AUSDVA", "", cxDVAWhite},
      {"1", "DV", "AUSDVA", "", cxDVA},
      {"1", "msn", "AUSDVA", "", cxDVA},
      {"1", "Dva", "AUSDVA", "", cxDVA},
      {"1", "", "AUSDVA", "", cxDVA},
      {"1", "DV", "ausdva", "", cxNone},
      {"1", "PEN", "AUSLINK", "", cxPension},
      {"1", "PN", "AUSLINK", "", cxPension},
      {"1", "HC", "AUSLINK", "", cxHCCard},
      {"1", "SN", "AUSLINK", "", cxSafetyNet},
      {"1", "UR", "HOSP", "", cxUnitRecord},
      {"1", "XR", "", "", cxExternal},
      {"1", "WC", "", "", cxWorkersComp},
      {"1", "WCN", "", "", cxWorkersComp},
      {"1", "SR", "OTHERPRACTICE", "", cxOtherSurgeryReference},
      {"1", "", "AUSNATA", "", cxNATA},
      {"1", "", "NATA", "", cxNATA},
      {"1", "", "AUSPKIKEY", "", cxPKIKeyName},
      {"1", "", "AUSPKIFACILITYKEY", "", cxPKIFacilityKey},
      {"1", "FI", "ANY", "", cxMyPracticeID},
      {"1", "MB", "FUND", "", cxHealthFund},
      {"1", "PRES", "", "", cxPrescriber},
      {"1", "PHARM", "", "", cxPharmacist},
      {"MED0001234567", "MD", "AHPRA", "", cxAHPRARegistrationNumber},
      {"MED0001234567", "MD", "ahpra", "", cxNone},
      {"1", "", "", "", cxNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "^" + c.type + "^" + c.authority + "^" + c.facility);
    // Comparing names instead of enumerators makes a failure print the kind in words.
    EXPECT_EQ(CXTypeName(CXTypeCheck(CX(c.id, c.type, c.authority, c.facility))),
              CXTypeName(c.expected));
  }
}

TEST_F(CXTypes, NewZealandRoutingWinsOverTheHomeAuthority) {
  // Makes one authority both the home one and the New Zealand one, so that two tests compete. UPIN
  // goes to New Zealand routing; L has no New Zealand meaning and falls through to the home test.
  Registrar->FAA = MakeRef<TDefaultHD>("NZLMOH", "", "");
  EXPECT_EQ(CXTypeCheck(CX("1", "UPIN", "NZLMOH")),
            TCXType::cxNewZealandHPIForRoutingIndividualAtOrgOrFacility);
  EXPECT_EQ(CXTypeCheck(CX("1", "L", "NZLMOH")), TCXType::cxQuandrel);
}

TEST_F(CXTypes, HomeAuthorityIsTheWholeHD) {
  // Same namespace, other universal ID: not the home authority.
  TRef<IHL7CX> cx = CX("1", "SR", "");
  cx->SetAssigningAuthority(MakeRef<TDefaultHD>("HOMEAA", "9.9", "ISO"));
  // A partial match would have made this one of the two QD patient kinds, which need the home
  // authority. With 9.9 as universal ID the authority is foreign, so SR falls to the surgery
  // reference.
  EXPECT_EQ(CXTypeCheck(cx), TCXType::cxOtherSurgeryReference);
}

TEST_F(CXTypes, AbsentHDsReadAsEmpty) {
  // This identifier is given no authority or facility, so the classifier must cope with their
  // absence and reach the same fallbacks as for empty ones.
  TRef<IHL7CX> cx = MakeRef<TFakeCX>();
  cx->SetIdentifierTypeCode("SR");
  EXPECT_EQ(CXTypeCheck(cx), TCXType::cxOtherSurgeryReference);
  cx->SetIdentifierTypeCode("MR");
  EXPECT_EQ(CXTypeCheck(cx), TCXType::cxOtherMedicalRecordNumber);
}

TEST_F(CXTypes, TypeHandledCoversTheEnumerationOnly) {
  // The first and the last kind mark the bounds of the handled range.
  EXPECT_TRUE(CXTypeHandled(TCXType::cxNone));
  EXPECT_TRUE(CXTypeHandled(TCXType::cxAHPRARegistrationNumber));
  // An unknown kind raises instead of returning false, and the message carries its ordinal.
  ExpectRaises<EHL7FailedMethod>(
      [] { CXTypeHandled(kOutOfRange); },
      "CXTypeHandled Handled failed TCXType(37)\rimplementation of CXTypeCheck needs to be Update");
  // The identifier is null as well, so getting this message shows that the kind is checked before
  // the identifier is used.
  ExpectRaises<EHL7FailedMethod>([] { TSpecificCX::isCompatibleCX(nullptr, kOutOfRange); },
                                 "CXTypeHandled Handled failed TCXType(37)\rimplementation of "
                                 "CXTypeCheck needs to be Update");
}

TEST_F(CXTypes, SpecificCXOfEveryKind) {
  struct Case {
    TCXType kind;
    const char* authority;  // "AA"/"AF": the registrar's HDs, copied whole
    const char* facility;
    const char* type;
  };
  using enum TCXType;
  // Most rows are fixed texts, but the home kinds depend on the registrar. cxMyPracticeID is the
  // odd one: it puts the registrar's facility HD in the authority and leaves its own facility
  // empty.
  const Case cases[] = {
      {cxNone, "", "", ""},
      {cxQuandrel, "AA", "", "UPIN"},
      {cxHomeQDPatientID, "AA", "AF", "SR"},
      {cxOtherQDPatientID, "AA", "", "SR"},
      {cxMedicare, "AUSHIC", "", "MC"},
      {cxProviderNumber, "AUSHICPR", "", "UPIN"},
      {cxDVA, "AUSDVA", "", "DV"},
      {cxDVAGold, "AUSDVA", "", "DVG"},
      {cxDVAOrange, "AUSDVA", "", "DVO"},
      {cxDVAWhite, "AUSDVA", "", "DVW"},
      {cxPension, "AUSLINK", "", "PEN"},
      {cxHCCard, "AUSLINK", "", "HC"},
      {cxSafetyNet, "AUSLINK", "", "SN"},
      {cxUnitRecord, "", "", "UR"},
      {cxExternal, "", "", "XR"},
      {cxWorkersComp, "", "", "WCN"},
      {cxOtherSurgeryReference, "", "", "SR"},
      {cxNATA, "AUSNATA", "", ""},
      {cxPKIKeyName, "AUSPKIKEY", "", ""},
      {cxPKIFacilityKey, "AUSPKIFACILITYKEY", "", ""},
      {cxMyPracticeID, "AF", "", "FI"},
      {cxHealthFund, "", "", "MB"},
      {cxHomeMedicalRecordNumber, "AA", "AF", "MR"},
      {cxOtherMedicalRecordNumber, "", "", "MR"},
      {cxPrescriber, "AUSHIC", "", "PRES"},
      {cxPharmacist, "", "", "PHARM"},
      {cxAUNationalUniqueIndividualIdentifier, "AUSHIC", "", "NI"},
      {cxAUNationalProviderIdentifier, "AUSHIC", "", "NPI"},
      {cxAUNationalOrganisationIdentifier, "AUSHIC", "", "NOI"},
      {cxAUNationalProviderOrganisationIdentifier, "AUSHIC", "", "NPOI"},
      {cxAUContractedServiceProvider, "AUSHIC", "", "NOI"},
      {cxAUGeneralSupportingOrganisations, "AUSHIC", "", "NOI"},
      {cxNewZealandHPIForCommonPersonNumber, "NZLMOH", "", "NPI"},
      {cxNewZealandHPIForOrganisation, "NZLMOH", "", "NOI"},
      {cxNewZealandHPIForFacility, "NZLMOH", "", "FI"},
      {cxNewZealandHPIForRoutingIndividualAtOrgOrFacility, "NZLMOH", "", "UPIN"},
      {cxAHPRARegistrationNumber, "AHPRA", "", "MD"},
  };
  // A kind added to the enumeration fails here until it gets a row.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kEnumCount<TCXType>));
  // Gives the wanted HD as text, so that all its parts are compared and not just the namespace.
  auto expectedHD = [this](const std::string& text) -> std::string {
    if (text == "AA") return DumpTexts(*Registrar->FAA);
    if (text == "AF") return DumpTexts(*Registrar->FAF);
    return DumpTexts(*MakeRef<TDefaultHD>(text, "", ""));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CXTypeName(c.kind));
    TRef<TSpecificCX> cx = MakeRef<TSpecificCX>(c.kind);
    EXPECT_EQ(cx->CXType(), c.kind);
    // Both HDs must exist even when the row leaves them empty. ASSERT stops the test here, since
    // the lines below dereference them.
    ASSERT_TRUE(cx->GetAssigningAuthority());
    ASSERT_TRUE(cx->GetAssigningFacility());
    EXPECT_EQ(DumpTexts(*cx->GetAssigningAuthority()), expectedHD(c.authority));
    EXPECT_EQ(DumpTexts(*cx->GetAssigningFacility()), expectedHD(c.facility));
    EXPECT_EQ(cx->GetIdentifierTypeCode(), c.type);
    // The joined text is empty only if each of the five parts is, so a template never brings a
    // number, check digit or date of its own.
    EXPECT_EQ(cx->GetIDNumber() + cx->GetCheckDigit() + cx->GetCheckDigitSchemeCode() +
                  cx->GetEffectiveDate() + cx->GetExpirationDate(),
              "");
  }
  // The constructor has its own message for an unknown kind, different from the classifier's.
  ExpectRaises<EHL7FailedMethod>([] { MakeRef<TSpecificCX>(kOutOfRange); },
                                 "Implementation of HL7Contrns.TSpecificCX needs updating");
}

// A list that keeps the identifier of a kind finds the template it appended: the same slot
// is found again instead of a new empty identifier being appended on every request.
TEST_F(CXTypes, EveryTemplateFillsTheSlotOfItsKind) {
  for (int ordinal = 0; ordinal < kEnumCount<TCXType>; ++ordinal) {
    const auto kind = static_cast<TCXType>(ordinal);
    SCOPED_TRACE(CXTypeName(kind));
    // This test is looser than the classifier: it must accept a template whose number is still
    // blank. If it refused one, a list would append another empty identifier on each request.
    EXPECT_TRUE(CXFillsSlot(MakeRef<TSpecificCX>(kind), kind));
  }
  // The templates the classifier does not recognise as their kind.
  EXPECT_FALSE(TSpecificCX::isCompatibleCX(MakeRef<TSpecificCX>(TCXType::cxMedicare),
                                           TCXType::cxMedicare));
  // An NOI under AUSHIC gets its kind from the leading digits of the number, which a template does
  // not have yet.
  EXPECT_FALSE(TSpecificCX::isCompatibleCX(
      MakeRef<TSpecificCX>(TCXType::cxAUContractedServiceProvider),
      TCXType::cxAUContractedServiceProvider));
}

// The slot test has to tolerate unfinished numbers without letting a finished identifier of one
// kind be taken for another. The first number below starts with 800362, which the classifier knows
// as a national organisation identifier.
TEST_F(CXTypes, SlotTestKeepsIdentifiedKindsApart) {
  // A filled HPI-O does not fill the contracted-service-provider slot, though it carries the
  // same authority and type code as that template.
  EXPECT_FALSE(CXFillsSlot(CX("8003621566684455", "NOI", "AUSHIC"),
                           TCXType::cxAUContractedServiceProvider));
  // A Medicare number still being typed (not yet valid) keeps its slot.
  EXPECT_TRUE(CXFillsSlot(CX("2123", "MC", "AUSHIC"), TCXType::cxMedicare));
  // A blank number is tolerated, a different authority is not: the Medicare slot belongs to
  // AUSHIC.
  EXPECT_FALSE(CXFillsSlot(CX("", "MC", "AUSHICPR"), TCXType::cxMedicare));
  // An MR of a foreign facility under the home authority is not the home MR slot.
  EXPECT_FALSE(CXFillsSlot(CX("", "MR", "HOME", "ELSEWHERE"),
                           TCXType::cxHomeMedicalRecordNumber));
  // An identifier that matches no kind belongs to the slot of cxNone.
  EXPECT_TRUE(CXFillsSlot(CX("", "XYZ", "ANY"), TCXType::cxNone));
}

TEST_F(CXTypes, SpecificCXCopiesTheHomeIdentityOnceHomeCXReadsItLive) {
  TRef<IHL7CX> specific = MakeRef<TSpecificCX>(TCXType::cxHomeMedicalRecordNumber);
  TRef<IHL7CX> home = MakeRef<THomeCX>();
  // The registrar's HDs are replaced only after both identifiers exist. The specific one keeps the
  // HOMEAA and HOMEAF it copied when it was made; the home one asks the registrar at each read and
  // follows the change.
  Registrar->FAA = MakeRef<TDefaultHD>("NEWAA", "", "");
  Registrar->FAF = MakeRef<TDefaultHD>("NEWAF", "", "");
  EXPECT_EQ(specific->GetAssigningAuthority()->GetNameSpaceID(), "HOMEAA");
  EXPECT_EQ(specific->GetAssigningFacility()->GetNameSpaceID(), "HOMEAF");
  EXPECT_EQ(home->GetAssigningAuthority()->GetNameSpaceID(), "NEWAA");
  EXPECT_EQ(home->GetAssigningFacility()->GetNameSpaceID(), "NEWAF");
}

TEST_F(CXTypes, HomeCXRefusesNewHDsAndDropsCheckDigits) {
  TRef<IHL7CX> home = MakeRef<THomeCX>();
  const std::string message = "This object is for default values - cannot be changed";
  ExpectRaises<Exception>([&] { home->SetAssigningFacility(MakeRef<TDefaultHD>("X", "", "")); },
                          message);
  // Null is refused like any other value, so it cannot be used to clear the home authority.
  ExpectRaises<Exception>([&] { home->SetAssigningAuthority(nullptr); }, message);
  EXPECT_EQ(home->GetAssigningFacility()->GetNameSpaceID(), "HOMEAF");

  TRef<IHL7CX> specific = MakeRef<TSpecificCX>(TCXType::cxMedicare);
  // Unlike the HDs of THomeCX, which raise, check digit writes are dropped silently: the setters
  // return normally and both getters stay empty.
  specific->SetCheckDigit("7");
  specific->SetCheckDigitSchemeCode("M10");
  EXPECT_EQ(specific->GetCheckDigit() + specific->GetCheckDigitSchemeCode(), "");
  // Held on to so that the checks below can tell clearing from replacing. Assigning null empties
  // the existing HD in place, so the same object comes back with blank texts and anyone still
  // holding it sees the change.
  TRef<IHL7HD> authority = specific->GetAssigningAuthority();
  specific->SetAssigningAuthority(nullptr);
  EXPECT_EQ(specific->GetAssigningAuthority(), authority);
  EXPECT_EQ(DumpTexts(*authority), DumpTexts(*MakeRef<TDefaultHD>()));
  specific->SetAssigningFacility(MakeRef<TDefaultHD>("F", "1.2", "ISO"));
  EXPECT_EQ(DumpTexts(*specific->GetAssigningFacility()),
            DumpTexts(*MakeRef<TDefaultHD>("F", "1.2", "ISO")));
}

TEST_F(CXTypes, DyingIdentifiersLogOnlyWhileTheFrameworkRuns) {
  // A plain pointer into the framework's log, so it must not be used after StopTestFramework.
  auto* log = dynamic_cast<TLinesLog*>(RunningTestFramework().FLog.get());
  ASSERT_NE(log, nullptr);
  { TRef<IHL7CX> cx = MakeRef<TSpecificCX>(TCXType::cxDVA); }
  { TRef<IHL7CX> cx = MakeRef<THomeCX>(); }
  // Slot tests look at a kind's qualifiers without making (and dropping) identifiers.
  EXPECT_TRUE(CXFillsSlot(CX("", "MC", "AUSHIC"), TCXType::cxMedicare));
  EXPECT_FALSE(CXFillsSlot(CX("", "MR", "HOME", "ELSEWHERE"), TCXType::cxHomeMedicalRecordNumber));
  // Two deaths are expected, one for each identifier dropped in the blocks above. Had the slot
  // tests built templates for comparison, the count would be higher.
  int deaths = 0;
  for (const TLoggedCall& call : log->Calls()) {
    // Other sources may write to the same log, so only entries from this one are counted.
    if (call.Message != "ebcdsCX") continue;
    EXPECT_EQ(call.Level, 5);
    EXPECT_EQ(call.Value, "TCXObj has died");
    ++deaths;
  }
  EXPECT_EQ(deaths, 2);

  // Created while the framework runs and released after it has stopped, so its destructor has to
  // manage without a log.
  TRef<IHL7CX> late = MakeRef<TSpecificCX>(TCXType::cxMedicare);
  StopTestFramework();
  late = nullptr;  // no framework, no log, no exception
  // The fixture began with a running framework, so one is started again before tear-down.
  StartTestFramework();
}

TEST_F(CXTypes, CompatibleCXFollowsTheClassifier) {
  // A blank identifier classifies as cxNone and is compatible with that kind.
  EXPECT_TRUE(TSpecificCX::isCompatibleCX(MakeRef<TFakeCX>(), TCXType::cxNone));
  EXPECT_TRUE(TSpecificCX::isCompatibleCX(CX("1", "DV", "AUSDVA"), TCXType::cxDVA));
  // A general DVA card does not count as one of its coloured variants.
  EXPECT_FALSE(TSpecificCX::isCompatibleCX(CX("1", "DV", "AUSDVA"), TCXType::cxDVAGold));
}

TEST(SpecificValues, AddressesOfAKind) {
  struct Case {
    TXADType kind;
    const char* code;
  };
  using enum TXADType;
  const Case cases[] = {{xadNone, ""},          {xadCurrent, "C"},       {xadPermanent, "P"},
                        {xadMailing, "M"},      {xadBusiness, "B"},      {xadOffice, "O"},
                        {xadHome, "H"},         {xadBirth, "N"},         {xadBirthDelivery, "BDL"},
                        {xadResidenceAtBirth, "BR"}, {xadCountryOfOrigin, "F"},
                        {xadLegalAddress, "L"}, {xadRegistryHome, "RH"}, {xadBadAddress, "BA"}};
  // Ties the table to the enumeration, so a new address kind needs a row here.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kEnumCount<TXADType>));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TRef<TSpecificXAD> xad = MakeRef<TSpecificXAD>(c.kind);
    EXPECT_EQ(xad->GetAddressType(), c.code);
    // The two tests differ for xadNone: no address is compatible with it, not even its own
    // template, yet that template fills its slot.
    EXPECT_EQ(TSpecificXAD::IsCompatibleXAD(xad, c.kind), c.kind != xadNone);
    EXPECT_TRUE(XADFillsSlot(xad, c.kind));
  }
  auto compatible = [](const char* type, TXADType kind) {
    TRef<IHL7XAD> xad = MakeRef<TDefaultXAD>();
    xad->SetAddressType(type);
    return TSpecificXAD::IsCompatibleXAD(xad, kind);
  };
  EXPECT_TRUE(compatible("c", xadCurrent));
  EXPECT_TRUE(compatible("P", xadCurrent));
  EXPECT_TRUE(compatible("", xadCurrent));
  EXPECT_TRUE(compatible("H", xadCurrent));
  EXPECT_FALSE(compatible("h", xadCurrent));
  EXPECT_FALSE(compatible("", xadNone));
  EXPECT_TRUE(compatible("bdl", xadBirthDelivery));
  // The whole code has to match; sharing the first letter with BDL is not enough.
  EXPECT_FALSE(compatible("B", xadBirthDelivery));
  // Ordinals run from 0 to 13, so 14 is the first unknown kind.
  ExpectRaises<EHL7FailedMethod>([] { MakeRef<TSpecificXAD>(static_cast<TXADType>(14)); },
                                 "Implementation of TSpecificXAD.Create needs updating");
  ExpectRaises<EHL7FailedMethod>(
      [&] { compatible("", static_cast<TXADType>(14)); },
      "Implementation of TSpecificXAD.IsCompatibleXAD needs updating");
}

TEST(SpecificValues, NamesOfAKind) {
  // Indexed by the ordinal of TXPNType, so the order matters: index 2 holds L, the code of
  // xpnLegal. Reordering the enumeration means reordering this list.
  const char* codes[] = {"", "A", "L", "D", "M", "C", "B", "P", "S", "T", "U"};
  ASSERT_EQ(std::size(codes), static_cast<std::size_t>(kEnumCount<TXPNType>));
  for (int ordinal = 0; ordinal < kEnumCount<TXPNType>; ++ordinal) {
    const auto kind = static_cast<TXPNType>(ordinal);
    SCOPED_TRACE(codes[ordinal]);
    TRef<TSpecificXPN> xpn = MakeRef<TSpecificXPN>(kind);
    EXPECT_EQ(xpn->GetNameTypeCode(), codes[ordinal]);
    // As with addresses, the kind without a code is compatible with nothing, although its template
    // still fills its slot.
    EXPECT_EQ(TSpecificXPN::IsCompatibleXPN(xpn, kind), ordinal != 0);
    EXPECT_TRUE(XPNFillsSlot(xpn, kind));
  }
  TRef<IHL7XPN> legal = MakeRef<TDefaultXPN>();
  legal->SetNameTypeCode("l");
  EXPECT_TRUE(TSpecificXPN::IsCompatibleXPN(legal, TXPNType::xpnLegal));
  // A name with a type does not take the slot meant for names without one.
  EXPECT_FALSE(XPNFillsSlot(legal, TXPNType::xpnNone));
  ExpectRaises<EHL7FailedMethod>([] { MakeRef<TSpecificXPN>(static_cast<TXPNType>(11)); },
                                 "Implementation of TSpecificXPN.Create needs updating");
  ExpectRaises<EHL7FailedMethod>(
      [&] { TSpecificXPN::IsCompatibleXPN(legal, static_cast<TXPNType>(11)); },
      "Implementation of TSpecificXPN.IsCompatibleXPN needs updating");
}

// A telecom kind is a pair of use and equipment, since neither is enough alone: PRN is shared by
// home phone, fax and mobile, and PH by several uses. xtNone has no row because it is rejected,
// not treated as blank.
TEST(SpecificValues, TelecomEntriesOfAKind) {
  struct Case {
    TXTNType kind;
    const char* use;
    const char* equipment;
  };
  using enum TXTNType;
  const Case cases[] = {
      {xtOther, "", ""},          {xtHomePhone, "PRN", "PH"},      {xtHomeFax, "PRN", "FX"},
      {xtHomeMobile, "PRN", "CP"}, {xtOtherPhone, "ORN", "PH"},    {xtVacationPhone, "VHN", "PH"},
      {xtWorkPhone, "WPN", "PH"}, {xtWorkFax, "WPN", "FX"},        {xtWorkMobile, "WPN", "CP"},
      {xtEmergencyPhone, "EMR", "PH"}, {xtBeeper, "BPN", "BP"},    {xtEMail, "NET", "Internet"},
      {xtX400, "NET", "X.400"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.use) + "/" + c.equipment);
    TRef<IHL7XTN> xtn = TDefaultXTN::CreateSpecific(c.kind);
    EXPECT_EQ(xtn->GetTelecommunicationUseCode(), c.use);
    EXPECT_EQ(xtn->GetTelecommunicationEquipmentType(), c.equipment);
    EXPECT_TRUE(TDefaultXTN::isCompatibleXTN(xtn, c.kind));
    EXPECT_TRUE(XTNFillsSlot(xtn, c.kind));
  }
  TRef<IHL7XTN> lower = MakeRef<TDefaultXTN>();
  lower->SetTelecommunicationUseCode("prn");
  lower->SetTelecommunicationEquipmentType("PH");
  // Use codes are compared with their case, unlike address and name codes, so prn is not a home
  // phone. What fits no specific kind counts as xtOther.
  EXPECT_FALSE(TDefaultXTN::isCompatibleXTN(lower, xtHomePhone));
  EXPECT_TRUE(TDefaultXTN::isCompatibleXTN(lower, xtOther));
  ExpectRaises<Exception>([] { TDefaultXTN::CreateSpecific(xtNone); }, "Unhandled XTN Type");
  ExpectRaises<Exception>([&] { TDefaultXTN::isCompatibleXTN(lower, xtNone); },
                          "Unhandled XTN Type");
  // An ordinal outside the enumeration gets the same error as xtNone.
  ExpectRaises<Exception>(
      [&] { TDefaultXTN::isCompatibleXTN(lower, static_cast<TXTNType>(14)); },
      "Unhandled XTN Type");
}

// Uses plain TEST because the CXTypes fixture would install the registrar whose absence is being
// tested.
TEST(CXTypesWithoutRegistrar, HomeKindsNeedTheRegistrar) {
  // No fixture does this here, so the test starts the framework itself and has to stop it at the
  // end.
  StartTestFramework();
  // Kinds the registrar is not needed for still work.
  EXPECT_EQ(MakeRef<TSpecificCX>(TCXType::cxMedicare)->GetIdentifierTypeCode(), "MC");
  // This template takes its authority from the registrar, so creating it raises, while the
  // Medicare one above needs only fixed texts.
  ExpectRaises<Exception>([] { MakeRef<TSpecificCX>(TCXType::cxQuandrel); },
                          "Nothing to implement HL7Registrar with");
  StopTestFramework();
}

}  // namespace halyard
