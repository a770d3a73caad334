// Display texts of HL7 values and the descriptions of kinds, statuses, flags and table codes.
#include "hl7/util/HL7UtilDisplay.h"

#include <gtest/gtest.h>

#include "hl7/HL7Asserts.h"
#include "hl7/HL7Fakes.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/types/HL7CXTypes.h"
#include "core/StrCase.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

TRef<IHL7CE> DisplayCE(const std::string& id, const std::string& text, const std::string& system,
                const std::string& altId = "", const std::string& altText = "",
                const std::string& altSystem = "") {
  return MakeRef<TDefaultCE>(id, text, system, altId, altText, altSystem);
}

}  // namespace

TEST(HL7UtilDisplay, PersonNames) {
  struct Case {
    const char* prefix;
    const char* given;
    const char* family;
    const char* text;
  };
  const Case cases[] = {{"", "", "o'BRIEN", "O'Brien"},
                        {"", "", "MACDONALD", "MacDonald"},
                        {"", "", "mcintyre", "McIntyre"},
                        {"DR", "anne-marie", "SMITH", "Dr Anne-Marie Smith"},
                        {"", "", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<IHL7XPN> xpn = MakeRef<TDefaultXPN>();
    xpn->SetPrefix(c.prefix);
    xpn->SetGivenName(c.given);
    xpn->SetFamilyName(c.family);
    xpn->SetSuffix("JR");
    xpn->SetDegree("MD");
    EXPECT_EQ(XPNToDisplayText(xpn), c.text);
  }
  ExpectAssertion([] { XPNToDisplayText(nullptr); }, "Assertion failure");
}

TEST(HL7UtilDisplay, CodedElements) {
  struct Case {
    TRef<IHL7CE> ce;
    bool alternateTextFirst, withCode;
    const char* text;
  };
  const Case cases[] = {
      {DisplayCE("123", "", "LN"), false, false, "123"},
      {DisplayCE("123", "", "LN"), false, true, "123 (LN:123)"},
      {DisplayCE("123", "Glucose", "LN"), false, false, "Glucose"},
      {DisplayCE("123", "Glucose", "LN"), false, true, "Glucose (LN:123)"},
      {DisplayCE("", "", "", "X1", "", "L"), false, false, " (L:X1)"},
      {DisplayCE("1", "Text", "", "2", "Alt", "L"), true, false, "Alt "},
      {DisplayCE("1", "Text", "", "2", "Alt", "L"), true, true, "Alt  (L:2)"},
      {DisplayCE("1", "Text", "", "2", "", "L"), true, false, "Text"},
      {DisplayCE("", "", ""), false, true, ""},
      {nullptr, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CEToDisplayText(c.ce, c.alternateTextFirst, c.withCode), c.text);
  }
  EXPECT_EQ(CEToDisplayTextOrDefault(DisplayCE("", "", ""), "none"), "none");
  EXPECT_EQ(CEToDisplayTextOrDefault(DisplayCE("", "", "", "X1", "", "L"), "none"), " (L:X1)");
  EXPECT_EQ(CEToDisplayTextOrDefault(DisplayCE("1", "Text", "A"), "none"), "Text");
}

TEST(HL7UtilDisplay, TelecomEntries) {
  TRef<IHL7XTN> phone = MakeRef<TDefaultXTN>();
  phone->SetCountryCode("61");
  phone->SetAreaCode("07");
  phone->SetPhoneNumber("3333 4444");
  phone->SetFullNumber("not shown");
  EXPECT_EQ(XTNToDisplayText(phone), "61 (07) 3333 4444");
  phone->SetExtension("12");
  phone->SetAnyText("after hours");
  EXPECT_EQ(XTNToDisplayText(phone), "61 (07) 3333 4444 12 after hours");

  TRef<IHL7XTN> mail = MakeRef<TDefaultXTN>();
  mail->SetTelecommunicationUseCode("NET");
  mail->SetEmailAddress("a@b.example");
  EXPECT_EQ(XTNToDisplayText(mail), "a@b.example ");
  mail->SetTelecommunicationUseCode("net");
  mail->SetPhoneNumber("5555");
  EXPECT_EQ(XTNToDisplayText(mail), "5555");
  EXPECT_EQ(XTNToDisplayText(nullptr), "Not assigned");
  EXPECT_EQ(PhoneNumberText("", " ", "1", "", ""), "1");

  EXPECT_EQ(XTNTypeToDescription(TXTNType::xtHomeMobile), "Private mobile number");
  EXPECT_EQ(XTNTypeToDescription(TXTNType::xtOther), "Unknown");
  EXPECT_EQ(XTNTypeToDescription(TXTNType::xtNone), "Unknown contact type");
  EXPECT_EQ(XTNTypeToDescription(static_cast<TXTNType>(99)), "Unknown contact type");
}

TEST(HL7UtilDisplay, KindDescriptionsRoundTrip) {
  for (int ordinal = 0; ordinal < kEnumCount<TCXType>; ++ordinal) {
    const auto kind = static_cast<TCXType>(ordinal);
    SCOPED_TRACE(CXTypeName(kind));
    EXPECT_EQ(DescriptionToCXType(CXTypeToDescription(kind)), kind);
    EXPECT_EQ(DescriptionToCXType(UpperCase(CXTypeToDescription(kind))), kind);
  }
  EXPECT_EQ(DescriptionToCXType("medicare NUMBER"), TCXType::cxMedicare);
  EXPECT_EQ(DescriptionToCXType("Our Medical Record Number"), TCXType::cxHomeMedicalRecordNumber);
  EXPECT_EQ(DescriptionToCXType("Medical Record Number"), TCXType::cxOtherMedicalRecordNumber);
  EXPECT_EQ(DescriptionToCXType("no such kind"), TCXType::cxNone);
  EXPECT_EQ(CXTypeToDescription(TCXType::cxAUContractedServiceProvider),
            "Australian HI Contracted Service Provider (CSP)");
  EXPECT_EQ(CXTypeToDescription(static_cast<TCXType>(37)), "Unknown identifier");
}

class IdentifierDisplay : public THL7RegistrarTest {
 protected:
  static TRef<IHL7CX> CX(const std::string& id, const std::string& type,
                         const TRef<IHL7HD>& authority,
                         const TRef<IHL7HD>& facility = MakeRef<TDefaultHD>()) {
    return NewCX(id, type, authority, facility);
  }
  static TRef<IHL7HD> HD(const std::string& nameSpaceID, const std::string& universalID = "") {
    return MakeRef<TDefaultHD>(nameSpaceID, universalID, "");
  }
};

TEST_F(IdentifierDisplay, LabelsOfTheKinds) {
  Registrar->FDisplayNames["AUSNATA^^"] = "QML|Queensland Medical Laboratory";
  struct Case {
    TRef<IHL7CX> cx;
    TCXType kind;
    const char* withID;
  };
  using enum TCXType;
  const Case cases[] = {
      {CX("2123456701", "MC", HD("AUSHIC")), cxMedicare, "2123456701 (Medicare Number)"},
      {CX("1", "FI", HD("X")), cxMyPracticeID, "1 Unknown CX Type"},
      {CX("ZZ1234", "FI", HD("NZLMOH")), cxNewZealandHPIForFacility,
       "ZZ1234 (NZ Healthcare Provider Identifier for Facility)"},
      {CX("7", "XYZ", HD("CORP")), cxNone, "7 ID Type: XYZ Created by: CORP "},
      {CX("7", "", HD("")), cxNone, "7 "},
      {CX("5", "SR", CloneHD(Registrar->FAA), CloneHD(Registrar->FAF)), cxHomeQDPatientID,
       "5 HOMEAF(Our Quandrel ID)"},
      {CX("9", "UR", HD("H"), HD("WARD")), cxUnitRecord, "9 (UR number WARD)"},
      {CX("3", "", HD("AUSNATA")), cxNATA, "3 (Queensland Medical Laboratory)"},
      {CX("88", "MB", HD("FUND", "1.2.3")), cxHealthFund, "88FUND (1.2.3) (Private Health Fund)"},
      {CX("4", "MR", CloneHD(Registrar->FAA), CloneHD(Registrar->FAF)),
       cxHomeMedicalRecordNumber, "4 (Medical Record number HOMEAF)"},
      {CX("4", "MR", HD("HOSP"), HD("WARD")), cxOtherMedicalRecordNumber,
       "4 (Our Medical Record number WARD)"},
      {CX("8003610000000000", "NI", HD("AUSHIC")), cxAUNationalUniqueIndividualIdentifier,
       "8003610000000000 (Australian unique individual identifier (IHI) AUSHIC)"},
      {CX("1", "NPOI", HD("AUSHIC")), cxAUNationalProviderOrganisationIdentifier,
       "1 (Australian Provider Organisation Identifier (HPI-I@HPI-O)AUSHIC)"},
      {CX("1", "UPIN", CloneHD(Registrar->FAA)), cxQuandrel, "1 (Quandrel Provider ID)"},
      {CX("1", "SR", CloneHD(Registrar->FAA), HD("ELSE")), cxOtherQDPatientID,
       "1 ELSE(Other Practice Quandrel ID)"},
      {CX("1", "", HD("AUSHICPR")), cxProviderNumber, "1 (Australian provider Number)"},
      {CX("1", "DV", HD("AUSDVA")), cxDVA, "1 (DVA Number)"},
      {CX("1", "DVG", HD("AUSDVA")), cxDVAGold, "1 (DVA Number - Gold)"},
      {CX("1", "DVO", HD("AUSDVA")), cxDVAOrange, "1 (DVA Number - Orange)"},
      {CX("1", "DVW", HD("AUSDVA")), cxDVAWhite, "1 (DVA Number - White)"},
      {CX("1", "PEN", HD("AUSLINK")), cxPension, "1 (Pension Number)"},
      {CX("1", "HC", HD("AUSLINK")), cxHCCard, "1 (Health care card number)"},
      {CX("1", "SN", HD("AUSLINK")), cxSafetyNet, "1 (Safety net number)"},
      {CX("1", "XR", HD("")), cxExternal, "1 (External Identifier)"},
      {CX("1", "WC", HD("")), cxWorkersComp, "1 (Workers Compensation Number)"},
      {CX("1", "SR", HD("PRAC"), HD("ROOM")), cxOtherSurgeryReference,
       "1 (Surgery reference ROOM)"},
      {CX("1", "", HD("AUSPKIKEY")), cxPKIKeyName, "1 (PKI Token name)"},
      {CX("1", "", HD("AUSPKIFACILITYKEY")), cxPKIFacilityKey, "1 (PKI Facility Key)"},
      {CX("1", "PRES", HD("AUSHIC")), cxPrescriber, "1 (Prescriber Number)"},
      {CX("1", "PHARM", HD("QLD")), cxPharmacist, "1 (Pharmacy Board Number QLD)"},
      {CX("1", "NPI", HD("AUSHIC")), cxAUNationalProviderIdentifier,
       "1 (Australian Healthcare Provider Identifier (HPI-I) AUSHIC)"},
      {CX("1", "NOI", HD("AUSHIC")), cxAUNationalOrganisationIdentifier,
       "1 (Australian Healthcare Organisation Identifier (HPI-O) AUSHIC)"},
      {CX("8003630001", "NOI", HD("AUSHIC")), cxAUContractedServiceProvider,
       "8003630001 Unknown CX Type"},
      {CX("8003640001", "NOI", HD("AUSHIC")), cxAUGeneralSupportingOrganisations,
       "8003640001 Unknown CX Type"},
      {CX("1", "NPI", HD("NZLMOH")), cxNewZealandHPIForCommonPersonNumber,
       "1 (NZ Healthcare Provider Identifier for Common Person Number)"},
      {CX("1", "NOI", HD("NZLMOH")), cxNewZealandHPIForOrganisation,
       "1 (NZ Healthcare Provider Identifier for Organisation)"},
      {CX("1", "UPIN", HD("NZLMOH")), cxNewZealandHPIForRoutingIndividualAtOrgOrFacility,
       "1 (NZ Individual Provider Routing Id)"},
      {CX("1", "MD", HD("AHPRA")), cxAHPRARegistrationNumber, "1 (AHPRA Registration Number)"},
  };
  TCXTypes covered;
  for (const Case& c : cases) covered.Include(c.kind);
  for (int ordinal = 0; ordinal < kEnumCount<TCXType>; ++ordinal)
    EXPECT_TRUE(covered.Contains(static_cast<TCXType>(ordinal))) << ordinal;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withID);
    TCXType kind = cxNone;
    EXPECT_EQ(CXToDisplayText(c.cx, kind, true), c.withID);
    EXPECT_EQ(kind, c.kind);
    // Without the ID the label stands alone.
    EXPECT_EQ(c.cx->GetIDNumber() + CXToDisplayText(c.cx, kind, false), c.withID);
  }
  TCXType kind = cxNone;
  // Not a valid Medicare number: no kind, so its authority is shown.
  EXPECT_EQ(CXToDisplayText(CX("1234", "", HD("AUSHIC")), kind, false), " Created by: AUSHIC ");
  ExpectAssertion([&] { CXToDisplayText(nullptr, kind, true); }, "Assertion failure");
}

TEST_F(IdentifierDisplay, HDsAndEntityIdentifiers) {
  Registrar->FDisplayNames["LAB^1.2^ISO"] = "Lab|The Laboratory";
  EXPECT_EQ(HDToDisplayText(MakeRef<TDefaultHD>("LAB", "1.2", "ISO")), "The Laboratory");
  EXPECT_EQ(HDToDisplayText(MakeRef<TDefaultHD>("", "1.9", "ISO")), "1.9");
  EXPECT_EQ(HDToDisplayText(nullptr), "");
  EXPECT_EQ(EIToDisplayText(MakeRef<TDefaultEI>("ORD1", "LAB", "1.2", "ISO")),
            "ORD1 (The Laboratory)");
  EXPECT_EQ(EIToDisplayText(MakeRef<TDefaultEI>("ORD1", "", "", "")), "ORD1 ()");
  ExpectAssertion([] { EIToDisplayText(nullptr); }, "Nil EI passed in for display");
}

TEST_F(IdentifierDisplay, LookupTableDescriptions) {
  Registrar->FTables["0078/H"] = "Above high normal";
  EXPECT_EQ(LookupTableDescription("0078", "H"), "Above high normal");
  EXPECT_EQ(LookupTableDescription("0078", "Q"), "(Q)");
  EXPECT_EQ(LookupTableDescription("0078", ""), "");
  ExpectAssertion([] { LookupTableDescription("", "H"); }, "Assertion failure");
}

TEST(HL7UtilDisplay, AddressBlock) {
  TRef<IHL7XAD> xad = MakeRef<TDefaultXAD>();
  EXPECT_EQ(XADToAddressBlock(xad), "\r\n");
  xad->SetStreetAddress("1 Main St");
  xad->SetCity("Brisbane");
  xad->SetState("QLD");
  xad->SetPostCode("4000");
  EXPECT_EQ(XADToAddressBlock(xad), "1 Main St\r\nBrisbane QLD 4000\r\n");
  xad->SetOtherDesignation("Level 2");
  xad->SetState("");
  EXPECT_EQ(XADToAddressBlock(xad), "Level 2\r\n1 Main St\r\nBrisbane 4000\r\n");
  ExpectAssertion([] { XADToAddressBlock(nullptr); }, "Assertion failure");
}

TEST(HL7UtilDisplay, DateRanges) {
  TRef<IHL7DR> dr = MakeRef<TDefaultDR>();
  EXPECT_EQ(DRToDisplayText(nullptr), "");
  EXPECT_EQ(DRToDisplayText(dr), "Unspecified date range");
  dr->SetRangeEndDate("202401310905");
  EXPECT_EQ(DRToDisplayText(dr), "Ending: 31.1.2024 09:05");
  dr->SetRangeStartDate("20240102");
  // A date without a time shows without one.
  EXPECT_EQ(DRToDisplayText(dr), "2.1.2024 - 31.1.2024 09:05");
  dr->SetRangeEndDate("");
  EXPECT_EQ(DRToDisplayText(dr), "Starting: 2.1.2024");
  dr->SetRangeStartDate("not a date");
  EXPECT_EQ(DRToDisplayText(dr), "Starting: Invalid date");
}

TEST(HL7UtilDisplay, ResultStatuses) {
  struct Case {
    const char* status;
    bool decorate, reportMissing;
    const char* text;
  };
  const Case cases[] = {
      {"f", true, true, ""},
      {"p", true, false, "  (Provisional result)"},
      {"P", false, false, "provisional result"},
      {"c", false, false, "result has been updated since first viewed"},
      {"Z", false, false, "no record of this patient"},
      {"q", false, false, "unknown result status"},
      {"FP", false, false, "invalid result status supplied"},
      {"FP", true, false, "  (Invalid result status supplied)"},
      {"\x07", false, false, "result status supplied as illegal character"},
      {"é", true, false, "  (Result status supplied as illegal character)"},
      {"", false, true, "no result status specified"},
      {"", true, true, "  (No result status specified)"},
      {"", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(ResultStatusDescription(c.status, c.decorate, c.reportMissing), c.text);
  }
}

TEST(HL7UtilDisplay, DiagnosisTypesAndAbnormalFlags) {
  EXPECT_EQ(DiagnosisTypeDescription("A"), "Admitting");
  EXPECT_EQ(DiagnosisTypeDescription("W"), "Working");
  EXPECT_EQ(DiagnosisTypeDescription("F"), "Final");
  EXPECT_EQ(DiagnosisTypeDescription("f"), "f");
  struct Case {
    const char* signs;
    const char* flag;
  };
  const Case cases[] = {{" ++ ", "HH"}, {"+", "H"},     {"+++", "HH"}, {"+ + +", "HH"},
                        {"+ +", "HH"},  {"-", "L"},     {"- -", "LL"}, {"---", "LL"},
                        {"+-", "+-"},   {" N ", "N"},   {"++++", "++++"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signs);
    EXPECT_EQ(AbnormalFlagFromSigns(c.signs), c.flag);
  }
}

}  // namespace halyard
