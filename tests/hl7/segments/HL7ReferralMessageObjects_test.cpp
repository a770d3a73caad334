// The referral and provider segments: their fields and lists, the copies, and the PRD read as an
// XCN whose identifier is the first provider identifier of PRD-7 (test numbers are made with the
// public check algorithms).
#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/HL7SegmentFixtures.h"
#include "hl7/HL7TestIdentifiers.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7ReferralMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kHeader = "MSH|^~\\&|A\r";

std::string WithLuhn(const std::string& payload) {
  int sum = 0;
  bool doubled = true;
  for (auto digit = payload.rbegin(); digit != payload.rend(); ++digit, doubled = !doubled) {
    int value = (*digit - '0') * (doubled ? 2 : 1);
    sum += value > 9 ? value - 9 : value;
  }
  return payload + static_cast<char>('0' + (10 - sum % 10) % 10);
}

const std::string kProvider = ProviderNumber("254061", '7');
const std::string kHPIPair =
    WithLuhn("800361234567890") + "@" + WithLuhn("800362345678901");

template <class I>
TRef<I> Segment(const TRef<THL7_Message>& message, const char* id, std::int32_t index = 1) {
  return LibrarySegment<I>(message, id, index);
}

std::string Text(const TRef<THL7_Message>& message, const char* id, std::int32_t index = 1) {
  return Segment<IHL7Segment>(message, id, index)->GetSegmentString();
}

class HL7ReferralTest : public THL7RegistrarTest {};

TEST_F(HL7ReferralTest, TheProviderIdentifierIsTheFirstThatTheValidatorsAccept) {
  ASSERT_EQ(kProvider, "2540617F");
  struct Case {
    std::string Identifiers;
    const char* IDNumber;
    const char* TypeCode;
    const char* NameSpaceID;
    const char* UniversalID;
  };
  const Case cases[] = {
      {"X123^T1^Q1~" + kProvider + "^T2^Q2", "2540617F", "UPIN", "AUSHICPR", ""},
      {kHPIPair + "^T^HPIQ", kHPIPair.c_str(), "UPIN", "HPIQ", ""},
      {"ABC^T^Q1~DEF^T^Q2", "ABC", "", "Q1", ""},
      {"", "", "", "", ""},
      {"0000000Y^T^Q", "0000000Y", "", "Q", ""},
      // The system's own identifier stands for the registrar's own authority.
      {"AB40001234G^T^Q", "AB40001234G", "UPIN", "HOMEAA", "1.2.36.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Identifiers);
    auto message = ParsedMessage(std::string(kHeader) + "PRD|RP|Smith^John|||||" +
                                 c.Identifiers + "\r");
    auto xcn = Segment<IHL7XCN>(message, "PRD");
    ASSERT_TRUE(xcn);
    EXPECT_EQ(xcn->GetIDNumber(), c.IDNumber);
    EXPECT_EQ(xcn->GetIdentifierTypeCode(), c.TypeCode);
    TRef<IHL7HD> authority = xcn->GetAssigningAuthority();
    EXPECT_EQ(authority->GetNameSpaceID(), c.NameSpaceID);
    EXPECT_EQ(authority->GetUniversalID(), c.UniversalID);
    EXPECT_NE(authority.get(), xcn->GetAssigningAuthority().get()) << "a new value every call";
    EXPECT_EQ(xcn->GetAssigningFacility()->GetNameSpaceID(), "");
  }
}

TEST_F(HL7ReferralTest, TheXCNViewWritesTheChosenIdentifierAndTheFirstName) {
  auto message = ParsedMessage(std::string(kHeader) + "PRD|RP|Smith^John~Jones^Jo\r");
  auto prd = Segment<THL7PRD>(message, "PRD");
  IHL7XCN& xcn = *prd;
  xcn.SetIDNumber("NEW1");
  EXPECT_EQ(Text(message, "PRD"), "PRD|RP|Smith^John~Jones^Jo|||||NEW1");

  xcn.SetFamilyName("Brown");
  xcn.SetPrefix("Dr");
  xcn.SetIdentifierTypeCode("ignored");
  xcn.SetSourceTable("ignored");
  xcn.SetAssigningFacility(MakeRef<TDefaultHD>("ignored", "", ""));
  EXPECT_EQ(xcn.GetFamilyName(), "Brown");
  EXPECT_EQ(Text(message, "PRD"), "PRD|RP|Brown^John^^^Dr~Jones^Jo|||||NEW1");

  // The authority goes to component 2 and is read from component 3.
  auto message2 = ParsedMessage(std::string(kHeader) + "PRD|RP||||||X^^Q1~" + kProvider +
                                "^^Q2\r");
  auto other = Segment<IHL7XCN>(message2, "PRD");
  other->SetAssigningAuthority(MakeRef<TDefaultHD>("NS", "1.2", "ISO"));
  EXPECT_EQ(Text(message2, "PRD"), "PRD|RP||||||X^^Q1~" + kProvider + "^NS^Q2");
  EXPECT_EQ(other->GetAssigningAuthority()->GetNameSpaceID(), "AUSHICPR");
  auto third = ParsedMessage(std::string(kHeader) + "PRD|RP||||||X^^Q1\r");
  auto plain = Segment<IHL7XCN>(third, "PRD");
  plain->SetAssigningAuthority(MakeRef<TDefaultHD>("NS", "", ""));
  EXPECT_EQ(plain->GetAssigningAuthority()->GetNameSpaceID(), "Q1");
  EXPECT_EQ(Text(third, "PRD"), "PRD|RP||||||X^NS^Q1");
}

TEST_F(HL7ReferralTest, ProviderFieldsListsAndNullWrites) {
  auto message = ParsedMessage(std::string(kHeader) +
                               "PRD|RP^Referring^L~CP|Smith^John|1 Main St^^Sydney|W1^R2|"
                               "^WPN^PH^^^^95551234|E^Email|ID1^T^Q|20240101|20241231\r");
  auto prd = Segment<IPRD>(message, "PRD");
  EXPECT_EQ(prd->Role_count(), 2);
  EXPECT_EQ(prd->getRole(1)->GetIdentifier(), "CP");
  EXPECT_EQ(prd->GetRole_List()->GetCount(), 2);
  EXPECT_EQ(prd->getProvider_Location()->GetPointOfCare(), "W1");
  EXPECT_EQ(prd->GetProvider_Identifiers(0)->GetOtherQualifyingInfo(), "Q");
  EXPECT_EQ(prd->getEffective_End_Date_of_Role(), "20241231");

  prd->setProvider_Communication_Information(0, nullptr);
  prd->setProvider_Location(nullptr);
  prd->setPreferred_Method_of_Contact(nullptr);
  prd->SetProvider_Identifiers(0, nullptr);
  prd->setProvider_Address(0, nullptr);
  EXPECT_EQ(Text(message, "PRD"),
            "PRD|RP^Referring^L~CP|Smith^John|||^WPN^PH^^^^95551234|||20240101|20241231");

  prd->GetProvider_Name_List()->Delete(0);
  dynamic_cast<TGenericCEListAdapter&>(*prd->GetRole_List()).Swap(0, 1);
  EXPECT_EQ(prd->getRole(0)->GetIdentifier(), "CP");
  EXPECT_EQ(prd->Provider_Name_count(), 0);
}

TEST_F(HL7ReferralTest, ReferralFieldsAndLists) {
  auto message = ParsedMessage(std::string(kHeader) +
                               "RF1|A^Accepted|R^Routine|MED|D1~D2|CAT|ORIG^NS|20240101|20240601|"
                               "20240102|R1^Reason~R2|X1^NS1~X2^NS2\r");
  auto rf1 = Segment<IRF1>(message, "RF1");
  EXPECT_EQ(rf1->getReferral_Status()->GetText(), "Accepted");
  EXPECT_EQ(rf1->Referral_Disposition_count(), 2);
  EXPECT_EQ(rf1->getReferral_Disposition(1)->GetIdentifier(), "D2");
  EXPECT_EQ(rf1->getOriginating_Referral_Identifier()->GetNameSpaceID(), "NS");
  EXPECT_EQ(rf1->getExpiration_Date(), "20240601");
  EXPECT_EQ(rf1->GetReferral_Reason_List()->GetItem(0)->GetText(), "Reason");
  EXPECT_EQ(rf1->External_Referral_Identifier_count(), 2);
  EXPECT_EQ(rf1->getExternal_Referral_Identifier(1)->GetEntityIdentifier(), "X2");

  rf1->setExternal_Referral_Identifier(2, MakeRef<TDefaultEI>("X3", "NS3", "", ""));
  rf1->GetReferral_Disposition_List()->Delete(0);
  rf1->setReferral_Category(nullptr);
  rf1->setOriginating_Referral_Identifier(nullptr);
  EXPECT_EQ(Text(message, "RF1"),
            "RF1|A^Accepted|R^Routine|MED|D2|||20240101|20240601|20240102|R1^Reason~R2|"
            "X1^NS1~X2^NS2~X3^NS3");
}

TEST_F(HL7ReferralTest, CopiesTakeTheTextOrEveryFieldThroughTheInterface) {
  const std::string rf1Text =
      "RF1|A^Accepted|R|MED|D1~D2|CAT|ORIG^NS|20240101|20240601|20240102|R1~R2|X1^NS1";
  const std::string prdText =
      "PRD|RP~CP|Smith^John~Jones|1 Main St^^Sydney|W1^R2|^WPN^PH^^^^95551234|E|ID1^T^Q|"
      "20240101|20241231";
  auto source = ParsedMessage(std::string(kHeader) + rf1Text + "\r" + prdText + "\r");
  auto message = ParsedMessage(std::string(kHeader) +
                               "RF1|Z|||OLD1~OLD2~OLD3||||||OLDR|Y1~Y2~Y3\rPRD|XX||||||I1~I2\r");
  auto rf1 = Segment<THL7RF1>(message, "RF1");
  auto prd = Segment<THL7PRD>(message, "PRD", 2);
  auto sourceRF1 = Segment<IInterface>(source, "RF1");
  auto sourcePRD = Segment<IInterface>(source, "PRD", 2);

  ExpectRaisesClass([&] { rf1->HL7Assign(nullptr, false, THL7Version::hl7v_unknown); },
                    "Exception", "Source should support IRF1");
  ExpectRaisesClass([&] { prd->HL7Assign(sourceRF1, false, THL7Version::hl7v_unknown); },
                    "Exception", "Source should support IPRD");

  rf1->HL7Assign(sourceRF1, true, THL7Version::hl7v_unknown);
  prd->HL7Assign(sourcePRD, true, THL7Version::hl7v_unknown);
  // Lists are replaced; identifiers are copied repeat by repeat, so further repeats stay.
  EXPECT_EQ(Text(message, "RF1"),
            "RF1|A^Accepted|R|MED|D1~D2|CAT|ORIG^NS|20240101|20240601|20240102|R1~R2|"
            "X1^NS1~Y2~Y3");
  EXPECT_EQ(Text(message, "PRD", 2),
            "PRD|RP~CP|Smith^John~Jones|1 Main St^^Sydney|W1^R2|^WPN^PH^^^^95551234|E|"
            "ID1^T^Q~I2|20240101|20241231");

  auto copies = ParsedMessage(std::string(kHeader) + "RF1|Z\rPRD|XX\r");
  Segment<THL7RF1>(copies, "RF1")->HL7Assign(sourceRF1, false, THL7Version::hl7v_unknown);
  Segment<THL7PRD>(copies, "PRD", 2)->HL7Assign(sourcePRD, false, THL7Version::hl7v_unknown);
  EXPECT_EQ(Text(copies, "RF1"), rf1Text);
  EXPECT_EQ(Text(copies, "PRD", 2), prdText);
}

}  // namespace
}  // namespace halyard
