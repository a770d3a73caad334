// The medication item's JSON form: the members written and their order, the date and number
// forms, the reader's defaults and enumeration texts, what a round trip keeps, the copied
// prescription values and the embedded pack.
#include "prescribing/ebMedicationItemJSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PrescriptionTestSupport.h"
#include "support/TestHelpers.h"
#include "hl7/types/HL7Contrns.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "json/RegisterJSON.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {
namespace {

// Each test builds or reads an item, takes it through the JSON form and checks one side or both.
// ParseObject and Read feed literal text to the reader, RoundTrip joins writer and reader through
// text, and ItemMemberNames exposes the order of members. The fixture holds no data of its own; it
// only prepares process-wide registrations that these paths rely on.
class MedicationItemJSON : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test, so both calls are repeated within one test process and have to
    // tolerate that.
    RegisterJSON();
    InstallTestPrescriptionParts();
  }
};

// The root of the text has to be a JSON object, since the result is taken through GetasObject. The
// parsed document itself is not kept; callers hold only the reference to its root.
TRef<IJSONObject> ParseObject(const std::string& text) {
  return TJSONText::CreateFromString(text)->GetRoot()->GetasObject();
}

// Collects the names by index, so comparing the result checks order as well as presence, and a
// member written twice would show up twice.
std::vector<std::string> ItemMemberNames(const TRef<IJSONObject>& object) {
  std::vector<std::string> names;
  for (int i = 0; i < object->GetCount(); ++i) names.push_back(object->GetNames(i));
  return names;
}

// What the item writes, taken through its text form and read back as a new item.
TRef<IQDMedicationItem> RoundTrip(const TRef<IQDMedicationItem>& item) {
  // Going through GetasText rather than handing the object straight to the reader means dates,
  // numbers and enumerations must survive as text.
  return TQDMedicationItem::FromJSON(ParseObject(item->GetAsJSONObject()->GetasText()));
}

TRef<IQDMedicationItem> Read(const std::string& text) {
  return TQDMedicationItem::FromJSON(ParseObject(text));
}

// EndDate is absent from the expected list although StartDate is written even when it was never
// set. PrescriberNumber, Token, HospitalProvider and Pack are absent too, because they need a
// prescription or a pack.
TEST_F(MedicationItemJSON, NewItemWithoutPrescriptionOrPackWritesItsOwnMembersInOrder) {
  TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  TRef<IJSONObject> object = item->GetAsJSONObject();
  // The whole list is compared, so adding, dropping or moving a member fails here. The JSON names
  // spell "Official" where the item's accessors spell "Offical"; a rename on one side does not
  // carry over to the other.
  const std::vector<std::string> expected = {
      "Name", "Strength", "Form", "Instructions", "Quantity", "Frequency", "Repeats",
      "Regulation24", "Route", "PrescriptionType", "RestrictionType", "AuthorityType",
      "LongTermMedication", "Indication", "AuthorisationReferenceNumber", "AuthorityFormNumber",
      "AuthorityApprovalNumber", "AuthorityIndication", "StreamlinedAuthorityCode",
      "AllowBrandSubstitution", "StartDate", "AuthorityRequired", "AuthorityStreamlinedRequired",
      "ClosingTheGap", "DrugID", "DrugSourceID", "IsCustomDrug", "IsSection100Drug",
      "UnusualOfficialDose", "LessThanOfficialQuantity", "MoreThanOfficialQuantity",
      "RepeatsInterval", "Restricted", "Interval", "CTGAnnotation", "IsPastMedication",
      "ReceivedAuthorityPreviously", "ePrescriptionState"};
  EXPECT_EQ(ItemMemberNames(object), expected);
  EXPECT_EQ(object->GetMemberString("StartDate"), "1817-11-10");
  // An untouched item writes "0", yet a missing Quantity reads back as an empty text, so the two
  // defaults differ.
  EXPECT_EQ(object->GetMemberString("Quantity"), "0");
  EXPECT_EQ(object->GetMemberString("PrescriptionType"), "PBS");
  EXPECT_EQ(object->GetMemberString("RestrictionType"), "Unrestricted");
  EXPECT_EQ(object->GetMemberString("AuthorityType"), "All");
  EXPECT_EQ(object->GetMemberString("ePrescriptionState"), "Unknown");
  // True for an item that was given neither a drug ID nor a pack.
  EXPECT_TRUE(object->GetMember("IsCustomDrug")->GetasBoolean());
  // Repeats is a JSON number, unlike Quantity, which is text and may hold spaces.
  EXPECT_EQ(object->GetMember("Repeats")->GetJSONType(), jt_number);
}

TEST_F(MedicationItemJSON, NumbersAndDatesTakeTheJSONLayersForms) {
  TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  item->SetRepeats(5);
  item->SetDrugSourceID(2);
  item->SetRepeatsInterval(21);
  struct Case {
    TDateTime end;
    std::string text;
  };
  // A TDateTime counts days, with the time of day as the fraction: 45292 is 2024-01-01, and the
  // added .5 is noon. A value without a fraction is written as a date alone; any time brings the
  // full form with milliseconds and Z.
  const std::vector<Case> cases = {
      {45292.5, "2024-01-01T12:00:00.000Z"},
      {45292.0, "2024-01-01"},
      {EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 123), "2024-03-05T07:08:09.123Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    item->SetEndDate(c.end);
    const std::string text = item->GetAsJSONObject()->GetcompactText();
    // The closing quote is part of the search, so the date-only case cannot be met by a longer
    // text such as "2024-01-01T12:00:00.000Z".
    EXPECT_NE(text.find("\"EndDate\":\"" + c.text + "\""), std::string::npos) << text;
    // The trailing comma rules out forms such as 5.0 or 50, and the missing quotes rule out a
    // text. It also requires another member to follow.
    EXPECT_NE(text.find("\"Repeats\":5,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"DrugSourceID\":2,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"RepeatsInterval\":21,"), std::string::npos) << text;
    // Compared without a tolerance, so the milliseconds must convert back to exactly the same
    // value.
    EXPECT_EQ(RoundTrip(item)->GetEndDate(), c.end);
  }
}

TEST_F(MedicationItemJSON, EmptyObjectReadsTheDefaults) {
  TRef<IQDMedicationItem> item = Read("{}");
  EXPECT_EQ(item->GetName(), "");
  EXPECT_EQ(item->GetQuantity(), "");
  EXPECT_EQ(item->GetRepeats(), 0);
  // Brand substitution is the flag whose absence means true; the writer therefore has to state
  // false explicitly.
  EXPECT_TRUE(item->GetAllowBrandSubstitution());
  EXPECT_EQ(item->GetAuthorityType(), TAuthorityType::authAll);
  EXPECT_EQ(item->GetRestrictionType(), TRestrictionType::rtUnrestricted);
  EXPECT_EQ(item->GetPrescriptionType(), TPrescriptionType::ptPBS);
  EXPECT_EQ(item->GetePrescriptionState(), TPrescribingItemState::psUnknown);
  // Missing dates become the marker kEmptyItemDate rather than zero or the current day.
  EXPECT_EQ(item->GetStartDate(), kEmptyItemDate);
  EXPECT_EQ(item->GetEndDate(), kEmptyItemDate);
  EXPECT_FALSE(item->GetRestricted());
  EXPECT_EQ(item->GetInterval(), "");
  EXPECT_EQ(item->GetPack(), nullptr);
  EXPECT_EQ(item->GetPrescriptionData(), nullptr);
  // FromJSON hands back an interface reference; the cast checks that the concrete class behind it
  // is TQDMedicationItem.
  EXPECT_NE(dynamic_cast<TQDMedicationItem*>(item.get()), nullptr);
}

// Enumeration texts match in any letter case. An unknown prescription type falls back to PBS and
// an unknown state to Unknown, without raising. A time offset is applied to dates: 10:00 at +10:00
// is midnight UTC, so the start becomes plain 2024-01-01.
TEST_F(MedicationItemJSON, ReadsTextsAndValuesAsTheReaderConvertsThem) {
  struct Case {
    std::string json;
    std::function<void(IQDMedicationItem&)> check;
  };
  const std::vector<Case> cases = {
      {R"({"PrescriptionType":"rpbs"})",
       [](IQDMedicationItem& i) { EXPECT_EQ(i.GetPrescriptionType(), TPrescriptionType::ptRPBS); }},
      {R"({"PrescriptionType":"PRIVATE"})",
       [](IQDMedicationItem& i) {
         EXPECT_EQ(i.GetPrescriptionType(), TPrescriptionType::ptPrivate);
       }},
      {R"({"PrescriptionType":"Repat"})",
       [](IQDMedicationItem& i) { EXPECT_EQ(i.GetPrescriptionType(), TPrescriptionType::ptPBS); }},
      {R"({"ePrescriptionState":"DISPENSED"})",
       [](IQDMedicationItem& i) {
         EXPECT_EQ(i.GetePrescriptionState(), TPrescribingItemState::psDispensed);
       }},
      {R"({"ePrescriptionState":"Sent"})",
       [](IQDMedicationItem& i) {
         EXPECT_EQ(i.GetePrescriptionState(), TPrescribingItemState::psUnknown);
       }},
      {R"({"RestrictionType":"streamlined","AuthorityType":"telephone"})",
       [](IQDMedicationItem& i) {
         EXPECT_EQ(i.GetRestrictionType(), TRestrictionType::rtStreamlined);
         EXPECT_EQ(i.GetAuthorityType(), TAuthorityType::authTelephone);
       }},
      {R"({"AuthorityType":"rpbsunlistedforrepat"})",
       [](IQDMedicationItem& i) {
         // The reader accepts this text even though AuthorityTypeToStr has none for the value.
         EXPECT_EQ(i.GetAuthorityType(), TAuthorityType::authRPBSUnlistedforRepat);
       }},
      {R"({"Name":"  Amoxil  ","Quantity":"  20 "})",
       [](IQDMedicationItem& i) {
         // Name loses its outer spaces, while Quantity keeps them exactly as written.
         EXPECT_EQ(i.GetName(), "Amoxil");
         EXPECT_EQ(i.GetQuantity(), "  20 ");
       }},
      {R"({"StartDate":"someday","EndDate":"2024-02-30"})",
       [](IQDMedicationItem& i) {
         // Neither a text that is no date nor a day that does not exist, 30 February, raises; both
         // give the empty date.
         EXPECT_EQ(i.GetStartDate(), kEmptyItemDate);
         EXPECT_EQ(i.GetEndDate(), kEmptyItemDate);
       }},
      {R"({"StartDate":"2024-01-01T10:00:00.000+10:00"})",
       [](IQDMedicationItem& i) { EXPECT_EQ(i.GetStartDate(), EncodeDate(2024, 1, 1)); }},
      // What the reader ignores: copies of the prescription's values and derived flags.
      {R"({"PrescriberNumber":"123","IsCustomDrug":false,"AuthorityRequired":true,)"
       R"("PrescriptionStatusType":"CANCEL","Token":{"Token":"T"}})",
       [](IQDMedicationItem& i) {
         EXPECT_EQ(i.GetPrescriberNumber(), "");
         // AuthorityRequired was true in the input, but it does not push the authority type away
         // from its default.
         EXPECT_EQ(i.GetAuthorityType(), TAuthorityType::authAll);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The item returned by Read is a temporary that lives until the end of this statement, so the
    // reference passed to the check stays valid during the call.
    c.check(*Read(c.json));
  }
}

// In contrast to prescription type and state, these two enumerations have no fallback: an
// unrecognised text stops the read, and the message quotes it. Changing either to a silent default
// would break this contract.
TEST_F(MedicationItemJSON, UnknownRestrictionOrAuthorityTextsRaise) {
  ExpectRaises<EQDException>([] { Read(R"({"AuthorityType":"Authority"})"); },
                             "Unknown authority type \"Authority\".");
  ExpectRaises<EQDException>([] { Read(R"({"RestrictionType":"Limited"})"); },
                             "Unknown restriction type \"Limited\".");
  // Pack has to be an object. A plain text is refused by the JSON layer, hence EJSONError instead
  // of EQDException.
  ExpectRaises<EJSONError>([] { Read(R"({"Pack":"PK-1"})"); }, "type mismatch - read object");
}

// The values differ from those the reader supplies for an empty object, for example 2 repeats and
// brand substitution off, so a member lost by writer or reader shows up as a failed comparison. A
// new stored field needs a setter and a check here.
TEST_F(MedicationItemJSON, RoundTripKeepsTheWrittenFieldsWithIntervalAndRestriction) {
  TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  item->SetName("Amoxicillin");
  item->SetStrength("500 mg");
  item->SetForm("capsule");
  item->SetInstructions("one three times a day");
  // The outer spaces are deliberate: they must come back unchanged.
  item->SetQuantity(" 20 ");
  item->SetFrequency("tds");
  item->SetRepeats(2);
  item->SetRegulation24(true);
  // The caret-separated route travels as one text and is not split into parts.
  item->SetRoute("PO^Oral^HL70162");
  item->SetPrescriptionType(TPrescriptionType::ptPrivate);
  item->SetRestrictionType(TRestrictionType::rtAuthorityRequired);
  item->SetAuthorityType(TAuthorityType::authIncreaseNumberRepeats);
  item->SetLongTermMedication(true);
  item->SetIndication("infection");
  item->SetAuthorisationReferenceNumber("ARN1");
  item->SetAuthorityFormNumber("F1");
  item->SetAuthorityApprovalNumber("A1");
  item->SetAuthorityIndication("AI");
  item->SetStreamlinedAuthorityCode("1234");
  item->SetAllowBrandSubstitution(false);
  item->SetStartDate(EncodeDate(2024, 1, 2));
  // The end carries 04:05:06.007, so the millisecond part is tested as well as the date.
  item->SetEndDate(EncodeDate(2024, 2, 3) + EncodeTime(4, 5, 6, 7));
  item->SetClosingTheGap(true);
  item->SetDrugID("D-9");
  item->SetDrugSourceID(3);
  item->SetUnusualOfficalDose(true);
  item->SetLessThanOfficalQuantity(true);
  item->SetMoreThanOfficalQuantity(true);
  item->SetRepeatsInterval(14);
  item->SetRestricted(true);
  item->SetInterval("3 days");
  item->SetCTGAnnotation("CTG01B");
  item->SetIsPastMedication(true);
  item->SetReceivedAuthorityPreviously(true);
  item->SetePrescriptionState(TPrescribingItemState::psReissued);
  // Set only to show at the end that it is dropped, as this item has no prescription to supply a
  // number.
  item->SetPrescriberNumber("own number");

  TRef<IQDMedicationItem> copy = RoundTrip(item);
  EXPECT_EQ(copy->GetName(), "Amoxicillin");
  EXPECT_EQ(copy->GetStrength(), "500 mg");
  EXPECT_EQ(copy->GetForm(), "capsule");
  EXPECT_EQ(copy->GetInstructions(), "one three times a day");
  EXPECT_EQ(copy->GetQuantity(), " 20 ");
  EXPECT_EQ(copy->GetFrequency(), "tds");
  EXPECT_EQ(copy->GetRepeats(), 2);
  EXPECT_TRUE(copy->GetRegulation24());
  EXPECT_EQ(copy->GetRoute(), "PO^Oral^HL70162");
  EXPECT_EQ(copy->GetPrescriptionType(), TPrescriptionType::ptPrivate);
  EXPECT_EQ(copy->GetRestrictionType(), TRestrictionType::rtAuthorityRequired);
  EXPECT_EQ(copy->GetAuthorityType(), TAuthorityType::authIncreaseNumberRepeats);
  EXPECT_TRUE(copy->GetLongTermMedication());
  EXPECT_EQ(copy->GetIndication(), "infection");
  EXPECT_EQ(copy->GetAuthorisationReferenceNumber(), "ARN1");
  EXPECT_EQ(copy->GetAuthorityFormNumber(), "F1");
  EXPECT_EQ(copy->GetAuthorityApprovalNumber(), "A1");
  EXPECT_EQ(copy->GetAuthorityIndication(), "AI");
  EXPECT_EQ(copy->GetStreamlinedAuthorityCode(), "1234");
  EXPECT_FALSE(copy->GetAllowBrandSubstitution());
  EXPECT_EQ(copy->GetStartDate(), item->GetStartDate());
  EXPECT_EQ(copy->GetEndDate(), item->GetEndDate());
  EXPECT_TRUE(copy->GetClosingTheGap());
  EXPECT_EQ(copy->GetDrugID(), "D-9");
  EXPECT_EQ(copy->GetDrugSourceID(), 3);
  EXPECT_TRUE(copy->GetUnusualOfficalDose());
  EXPECT_TRUE(copy->GetLessThanOfficalQuantity());
  EXPECT_TRUE(copy->GetMoreThanOfficalQuantity());
  EXPECT_EQ(copy->GetRepeatsInterval(), 14);
  EXPECT_TRUE(copy->GetRestricted());
  EXPECT_EQ(copy->GetInterval(), "3 days");
  EXPECT_EQ(copy->GetCTGAnnotation(), "CTG01B");
  EXPECT_TRUE(copy->GetIsPastMedication());
  EXPECT_TRUE(copy->GetReceivedAuthorityPreviously());
  EXPECT_EQ(copy->GetePrescriptionState(), TPrescribingItemState::psReissued);
  // Not part of the form: the item's own prescriber number.
  EXPECT_EQ(copy->GetPrescriberNumber(), "");
}

TEST_F(MedicationItemJSON, RPBSUnlistedAuthorityIsStoredAndReadBack) {
  TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  item->SetPrescriptionType(TPrescriptionType::ptRPBS);
  item->SetAuthorityType(TAuthorityType::authRPBSUnlistedforRepat);
  // The writer needs its own text for this value, because the enumeration's conversion raises for
  // it.
  EXPECT_EQ(item->GetAsJSONObject()->GetMemberString("AuthorityType"), "RPBSUnlistedforRepat");
  TRef<IQDMedicationItem> copy = RoundTrip(item);
  EXPECT_EQ(copy->GetAuthorityType(), TAuthorityType::authRPBSUnlistedforRepat);
  // The reader ignores a stored AuthorityRequired, so true here has to follow from the fields that
  // were read back.
  EXPECT_TRUE(copy->GetAuthorityRequired());
  // The enumeration's own conversion still has no text for it.
  ExpectRaises<EQDException>(
      [] { AuthorityTypeToStr(TAuthorityType::authRPBSUnlistedforRepat); },
      "Unknown authority type \"authRPBSUnlistedforRepat\".");
}

TEST_F(MedicationItemJSON, ItemOnAPrescriptionCarriesThePrescriptionsValues) {
  TRef<TQDPrescriptionData> prescription = MakeRef<TQDPrescriptionData>();
  prescription->GetPrescriber()->SetPrescriberNumber("2345678");
  prescription->GetPrescriptionToken()->SetToken("TOK-1");
  prescription->GetPrescriptionToken()->SetMobileNumber("0400000000");
  prescription->GetPrescriptionToken()->SetEmailAddress("a@b.c");
  prescription->SetPrescriptionPlacerGroupNumberID("G-1");
  prescription->SetPrescriptionPlacerOrderNumberID("O-1");
  prescription->SetPrescriptionStatusType(TPrescriptionStatusType::pstReissue);
  TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  // A different number from the prescriber's, so the later check shows that the prescription's
  // value wins in the JSON.
  item->SetPrescriberNumber("own");
  // The item receives a plain pointer; the local reference above keeps the prescription alive for
  // the test.
  item->SetPrescriptionData(prescription.get());

  TRef<IJSONObject> object = item->GetAsJSONObject();
  const std::vector<std::string> names = ItemMemberNames(object);
  // Gives a member's position, or the number of names when it is missing, so a missing member
  // fails the position checks below instead of reading past the end.
  const auto at = [&names](const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_EQ(at("PrescriberNumber"), at("Indication") + 1);
  EXPECT_EQ(at("Token"), at("Interval") + 1);
  // The distance of 3 leaves two places after Token, matching the placer group and order number
  // IDs set above.
  EXPECT_EQ(at("PrescriptionStatusType"), at("Token") + 3);
  EXPECT_EQ(object->GetMemberString("PrescriberNumber"), "2345678");
  TRef<IJSONObject> token = object->ObjectByName("Token");
  // Asserted rather than expected, since the following lines dereference the token.
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(ItemMemberNames(token), (std::vector<std::string>{"Token", "MobileNumber", "EmailAddress"}));
  EXPECT_EQ(token->GetMemberString("Token"), "TOK-1");
  EXPECT_EQ(token->GetMemberString("EmailAddress"), "a@b.c");
  EXPECT_EQ(object->GetMemberString("PrescriptionPlacerGroupNumberID"), "G-1");
  EXPECT_EQ(object->GetMemberString("PrescriptionPlacerOrderNumberID"), "O-1");
  EXPECT_EQ(object->GetMemberString("PrescriptionStatusType"), "REISSUE");
  // Without a hospital provider the record writes none.
  EXPECT_EQ(object->GetMember("HospitalProvider"), nullptr);

  TRef<IHL7XCN> provider = MakeRef<TDefaultXCN>();
  provider->SetIDNumber("0123456A");
  provider->SetFamilyName("Ward");
  prescription->SetHospitalProvider(provider);
  // The JSON object is built again because the first one was made before the provider was set.
  object = item->GetAsJSONObject();
  const std::vector<std::string> withProvider = ItemMemberNames(object);
  const auto index = std::find(withProvider.begin(), withProvider.end(), "HospitalProvider");
  // Stops the test before the neighbours of a missing member are dereferenced.
  ASSERT_NE(index, withProvider.end());
  EXPECT_EQ(*(index - 1), "PrescriptionStatusType");
  // Without a prescription CTGAnnotation directly follows Interval; the prescription's block from
  // Token to HospitalProvider is inserted between the two.
  EXPECT_EQ(*(index + 1), "CTGAnnotation");
  // Texts that were not set are left out, but both assigning members are written as empty objects.
  EXPECT_EQ(object->ObjectByName("HospitalProvider")->GetcompactText(),
            R"({"idNumber":"0123456A","familyName":"Ward","assigningAuthority":{},)"
            R"("assigningFacility":{}})");
  // Detaches the item before the local references go. If an assertion leaves early this is
  // skipped, but the item's reference, declared later, is still released before the
  // prescription's.
  item->SetPrescriptionData(nullptr);
}

TEST_F(MedicationItemJSON, StoredItemKeepsItsPackWithTheFormPBSCode) {
  TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  item->SetPack(TRxPack::FromJSON(
      std::string(R"({"Description":"Zelvarin 5 mg tablet","FormPBSCode":"F77","Form":"tablet",)"
                  R"("Mappings":[{"SourceId":1,"SourceType":4,"CodeType":"PK","CodedValue":"PK-5"}]})")));
  TRef<IJSONObject> object = item->GetAsJSONObject();
  // Pack comes after ePrescriptionState, the last of the item's own members.
  EXPECT_EQ(ItemMemberNames(object).back(), "Pack");
  TRef<IQDMedicationItem> copy = RoundTrip(item);
  ASSERT_NE(copy->GetPack(), nullptr);
  EXPECT_EQ(copy->GetPack()->GetFormPBSCode(), "F77");
  // The key is the coded value of the pack's single mapping, so this also shows that the nested
  // mapping list survives the round trip.
  EXPECT_EQ(copy->GetPack()->SourcePrimaryKey(), "PK-5");
  EXPECT_EQ(copy->GetPack()->GetDescription(), "Zelvarin 5 mg tablet");
}

}  // namespace
}  // namespace halyard
