// The prescription record's JSON form: the members written and their order, the actions still
// open to a prescription, the reader's defaults, conversions and errors, and a whole record
// written, read and written again.
#include "prescribing/ebPrescriptionJSON.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "json/RegisterJSON.h"
#include "prescribing/UPrescriber.h"
#include "prescribing/ebPrescriptionData.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Each test starts with the JSON and HL7 classes registered and a prescriber maker installed. The
// static helpers carry text to a record, and turn JSON names and arrays into vectors that compare
// whole, order included.
class PrescriptionJSON : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    RegisterJSON();
    RegisterHL7();
    THL7RegistrarTest::SetUp();
    Registrar->FTables["200/L"] = "Legal Name";
    // The parts live outside the fixture and outlast a test, so the ones found here are kept and
    // put back in TearDown.
    FSavedParts = PrescriptionParts();
    TPrescriptionParts parts;
    // A record makes its prescriber through this function when it is constructed; with none
    // installed, construction raises an EQDException.
    parts.NewPrescriber = [] { return TRef<IPrescriber>(MakeRef<TPrescriber>()); };
    SetPrescriptionParts(std::move(parts));
  }
  void TearDown() override {
    SetPrescriptionParts(FSavedParts);
    THL7RegistrarTest::TearDown();
  }
  TPrescriptionParts FSavedParts;

  static TRef<IJSONObject> ParseObject(const std::string& text) {
    return TJSONText::CreateFromString(text)->GetRoot()->GetasObject();
  }
  static TRef<IQDPrescriptionData> Read(const std::string& text) {
    return TQDPrescriptionData::FromJSON(ParseObject(text));
  }
  static std::vector<std::string> Names(const TRef<IJSONObject>& object) {
    std::vector<std::string> names;
    // Reads the names by index, so the result keeps the order of the object's members and a
    // comparison catches a moved member as well as a lost one.
    for (int i = 0; i < object->GetCount(); ++i) names.push_back(object->GetNames(i));
    return names;
  }
  static std::vector<std::string> Strings(const TRef<IJSONArray>& array) {
    std::vector<std::string> texts;
    for (int i = 0; i < array->GetCount(); ++i) texts.push_back(array->GetElements(i)->GetasString());
    return texts;
  }
};

// Pins the layout written for a record with nothing set: empty fields are still written, so a new
// member has to be added to the expected names at its place in the order.
TEST_F(PrescriptionJSON, FreshRecordWritesEveryMemberInOrder) {
  TRef<IQDPrescriptionData> record = MakeRef<TQDPrescriptionData>();
  TRef<IJSONObject> object = record->GetAsJSONObject();
  const std::vector<std::string> expected = {
      "ProviderNumber", "PrescriberType", "PatientMedicareNumber", "PBENumber", "SafetyNet",
      "Concessional", "PatientFirstName", "PatientSurname", "PatientAddress", "PatientSuburb",
      "PatientState", "PatientPostcode", "PatientDOB", "Date", "PBS", "RPBS", "ScriptNumber",
      "MedicationList", "PatientDVANumber", "PrescriberCountry", "Notes", "InternalID",
      "Prescriber", "UploadToMyHealthRecord", "ActiveIngredientPrescribingType",
      "EmergencySupply", "ElectronicPrescription", "HospitalProvider", "Annotation", "UpdatedBy",
      "SendToPharmacyString", "ExcludeASL", "PrescriptionPlacerGroupNumberID",
      "PrescriptionPlacerOrderNumberID", "PrescriptionToken", "PrescriptionStatusType",
      "possiblePrescriptionActions", "NameOfPharmacy", "UpdatedDate", "OriginGUID"};
  EXPECT_EQ(Names(object), expected);
  EXPECT_EQ(object->GetMemberString("PrescriberType"), "Other");
  EXPECT_EQ(object->GetMemberString("ActiveIngredientPrescribingType"), "BrandOnly");
  // An unset date is 0, which in this day count is 30 December 1899, and it is written as that day
  // rather than left out or written empty.
  EXPECT_EQ(object->GetMemberString("PatientDOB"), "1899-12-30");
  EXPECT_EQ(object->GetMemberString("Date"), "1899-12-30");
  EXPECT_EQ(object->GetMemberString("PrescriptionStatusType"), "NEW");
  EXPECT_FALSE(object->GetMember("ElectronicPrescription")->GetasBoolean());
  // The record holds a null provider here, yet the member is written as an object with no members.
  ASSERT_NE(object->ObjectByName("HospitalProvider"), nullptr);
  EXPECT_EQ(object->ObjectByName("HospitalProvider")->GetCount(), 0);
  TRef<IJSONObject> token = object->ObjectByName("PrescriptionToken");
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->GetcompactText(), R"({"Token":"","MobileNumber":"","EmailAddress":""})");
  ASSERT_NE(object->ArraybyName("MedicationList"), nullptr);
  EXPECT_EQ(object->ArraybyName("MedicationList")->GetCount(), 0);
  EXPECT_EQ(Strings(object->ArraybyName("possiblePrescriptionActions")),
            (std::vector<std::string>{"EDIT", "CANCEL"}));
  ASSERT_NE(object->ObjectByName("Prescriber"), nullptr);
  EXPECT_EQ(object->ObjectByName("Prescriber")->GetMemberString("GivenName"), "");
}

// Status, first item and selection decide the list. A cancelled or ceased status, or a first item
// that is dispensed or deferred, closes all actions. A new or edited paper prescription gets EDIT
// and CANCEL; an electronic one adds CEASE, and REISSUE too unless it is an emergency supply or
// names a pharmacy. The reissued paper row gets all four despite having both an emergency supply
// and a pharmacy.
TEST_F(PrescriptionJSON, PossibleActionsFollowStatusSelectionAndFirstItem) {
  using S = TPrescriptionStatusType;
  using I = TPrescribingItemState;
  struct Case {
    const char* name;
    S status;
    bool electronic;
    bool emergency;
    std::string pharmacy;
    std::vector<I> items;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> all = {"EDIT", "CANCEL", "CEASE", "REISSUE"};
  const std::vector<Case> cases = {
      {"paper new", S::pstNew, false, false, "", {}, {"EDIT", "CANCEL"}},
      {"paper edited, pharmacy ignored", S::pstEdit, false, true, "Chemist", {}, {"EDIT", "CANCEL"}},
      {"electronic new", S::pstNew, true, false, "", {}, all},
      {"electronic with emergency supply", S::pstNew, true, true, "", {},
       {"EDIT", "CANCEL", "CEASE"}},
      {"electronic sent to a pharmacy", S::pstEdit, true, false, "Chemist", {},
       {"EDIT", "CANCEL", "CEASE"}},
      {"electronic, first item dispensed", S::pstNew, true, false, "", {I::psDispensed}, {}},
      {"electronic, first item pending", S::pstNew, true, false, "", {I::psPending, I::psCeased},
       all},
      {"only the first item counts", S::pstNew, true, false, "", {I::psActive, I::psDispensed},
       all},
      {"first item reissued", S::pstNew, false, false, "", {I::psReissued}, {"EDIT", "CANCEL"}},
      {"first item deferred", S::pstNew, false, false, "", {I::psDeferred}, {}},
      {"cancelled", S::pstCancel, true, false, "", {}, {}},
      {"ceased", S::pstCease, false, false, "", {I::psActive}, {}},
      {"reissued paper", S::pstReissue, false, true, "Chemist", {}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TQDPrescriptionData> record = MakeRef<TQDPrescriptionData>();
    record->SetPrescriptionStatusType(c.status);
    if (c.electronic) record->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
    record->SetEmergencySupply(c.emergency);
    record->SetSendToPharmacyString(c.pharmacy);
    // Items go in by table order, so the first state in a row belongs to the item that decides.
    for (I state : c.items) {
      TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
      item->SetePrescriptionState(state);
      record->AddMedication(item);
    }
    // The method fills an array the caller supplies; the same answer must also come out under the
    // member of the whole record's JSON.
    TRef<IJSONArray> array = MakeRef<TJSONArray>();
    record->AddPossiblePrescriptionActions(array);
    EXPECT_EQ(Strings(array), c.expected);
    EXPECT_EQ(Strings(record->GetAsJSONObject()->ArraybyName("possiblePrescriptionActions")),
              c.expected);
  }
}

// With no members at all the reader leaves the starting values of the fields in place, except that
// the hospital provider becomes an empty object where a new record has null.
TEST_F(PrescriptionJSON, EmptyObjectReadsAnEmptyRecordWithAnEmptyHospitalProvider) {
  TRef<IQDPrescriptionData> record = Read("{}");
  ASSERT_NE(dynamic_cast<TQDPrescriptionData*>(record.get()), nullptr);
  // The reader makes the plain record and not a TQDPrescription, which is why CreateMedication at
  // the end returns null instead of adding an item.
  EXPECT_EQ(dynamic_cast<TQDPrescription*>(record.get()), nullptr);
  EXPECT_EQ(record->GetProviderNumber(), "");
  EXPECT_EQ(record->GetPatientSurname(), "");
  EXPECT_EQ(record->GetPatientDOB(), 0);
  EXPECT_EQ(record->GetDate(), 0);
  EXPECT_FALSE(record->GetSafetyNet());
  EXPECT_EQ(record->GetMedicationList()->GetCount(), 0);
  EXPECT_EQ(record->GetPrescriber()->GetFamilyName(), "");
  EXPECT_EQ(record->GetPrescriptionToken()->GetToken(), "");
  EXPECT_EQ(record->GetPrescriberType(), TPrescriberType::prescriberOther);
  EXPECT_EQ(record->GetActiveIngredientPrescribingType(),
            TActiveIngredientPrescribingType::aiptBrandOnly);
  EXPECT_EQ(record->GetPrescriptionSelection(), TPrescriptionSelectionType::psltPaper);
  EXPECT_EQ(record->GetPrescriptionStatusType(), TPrescriptionStatusType::pstNew);
  ASSERT_NE(record->GetHospitalProvider(), nullptr);
  EXPECT_EQ(record->GetHospitalProvider()->GetIDNumber(), "");
  EXPECT_EQ(record->CreateMedication(), nullptr);
}

TEST_F(PrescriptionJSON, ReadsMembersThroughTheSettersAndConversions) {
  // A case pairs a JSON text with its own checks on the record read from it, since the cases look
  // at different getters.
  struct Case {
    std::string json;
    std::function<void(IQDPrescriptionData&)> check;
  };
  // The expected value has the clock reading written in the text, so the trailing Z must cause no
  // shift of hours and the 321 milliseconds must survive.
  const TDateTime withMilliseconds = EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 321);
  const std::vector<Case> cases = {
      {R"({"ActiveIngredientPrescribingType":"ingredientonly"})",
       [](IQDPrescriptionData& r) {
         // Names of enum values match whatever their case, as with MIDWIFE and cease further down.
         EXPECT_EQ(r.GetActiveIngredientPrescribingType(),
                   TActiveIngredientPrescribingType::aiptActiveIngredientOnly);
       }},
      {R"({"ActiveIngredientPrescribingType":"GenericOnly"})",
       [](IQDPrescriptionData& r) {
         // An unknown name here falls back to the starting value without an error, and so does an
         // unknown status such as SENT; an unknown prescriber type raises instead.
         EXPECT_EQ(r.GetActiveIngredientPrescribingType(),
                   TActiveIngredientPrescribingType::aiptBrandOnly);
       }},
      {R"({"PrescriberType":"MIDWIFE","PrescriptionStatusType":"cease"})",
       [](IQDPrescriptionData& r) {
         EXPECT_EQ(r.GetPrescriberType(), TPrescriberType::prescriberMidwife);
         EXPECT_EQ(r.GetPrescriptionStatusType(), TPrescriptionStatusType::pstCease);
       }},
      {R"({"PrescriptionStatusType":"SENT"})",
       [](IQDPrescriptionData& r) {
         EXPECT_EQ(r.GetPrescriptionStatusType(), TPrescriptionStatusType::pstNew);
       }},
      {R"({"Date":"2024-05-06T07:08:09.321Z","PatientDOB":"sometime in May"})",
       [withMilliseconds](IQDPrescriptionData& r) {
         EXPECT_EQ(r.GetDate(), withMilliseconds);
         // Text that is no date reads as 0, the same as an absent date.
         EXPECT_EQ(r.GetPatientDOB(), 0);
       }},
      {R"({"ElectronicPrescription":true,"EmergencySupply":true,"PBS":true})",
       [](IQDPrescriptionData& r) {
         EXPECT_EQ(r.GetPrescriptionSelection(), TPrescriptionSelectionType::psltElectronic);
         EXPECT_TRUE(r.GetEmergencySupply());
         EXPECT_TRUE(r.GetPBS());
         EXPECT_FALSE(r.GetRPBS());
       }},
      {R"({"PatientSurname":"  Smith ","PatientPostcode":" 4000 ","ScriptNumber":" 12 "})",
       [](IQDPrescriptionData& r) {
         EXPECT_EQ(r.GetPatientSurname(), "Smith");
         // The postcode keeps its blanks while the surname and script number lose theirs, because
         // the reader goes through setters that trim some fields and not others.
         EXPECT_EQ(r.GetPatientPostcode(), " 4000 ");
         EXPECT_EQ(r.GetScriptNumber(), "12");
       }},
      {R"({"Prescriber":"Dr Who","PrescriptionToken":[1],"MedicationList":{"Name":"x"}})",
       [](IQDPrescriptionData& r) {
         // A member of the wrong JSON kind is passed over and the starting value stays: here text
         // stands in for the prescriber object, an array for the token object and an object for
         // the medication array. HospitalProvider is stricter and raises.
         EXPECT_EQ(r.GetPrescriber()->GetFamilyName(), "");
         EXPECT_EQ(r.GetPrescriptionToken()->GetToken(), "");
         EXPECT_EQ(r.GetMedicationList()->GetCount(), 0);
       }},
      {R"({"Prescriber":{"FamilyName":"Jones","State":"QLD"},)"
       R"("PrescriptionToken":{"Token":" T-1 ","EmailAddress":"a@b.c"},)"
       R"("HospitalProvider":{"idNumber":"0123","familyName":"Ward","nameTypeCode":"L"},)"
       R"("possiblePrescriptionActions":"ignored"})",
       [](IQDPrescriptionData& r) {
         // The text also gives possiblePrescriptionActions as a string; reading must accept that,
         // as the list is worked out from the record when it is written.
         EXPECT_EQ(r.GetPrescriber()->GetFamilyName(), "Jones");
         EXPECT_EQ(r.GetPrescriber()->GetState(), "QLD");
         EXPECT_EQ(r.GetPrescriptionToken()->GetToken(), "T-1");
         EXPECT_EQ(r.GetPrescriptionToken()->GetMobileNumber(), "");
         EXPECT_EQ(r.GetPrescriptionToken()->GetEmailAddress(), "a@b.c");
         EXPECT_EQ(r.GetHospitalProvider()->GetIDNumber(), "0123");
         EXPECT_EQ(r.GetHospitalProvider()->GetFamilyName(), "Ward");
         EXPECT_EQ(r.GetHospitalProvider()->GetNameTypeCode(), "L");
       }},
      {R"({"MedicationList":[{"Name":"First"},{"Name":"Second","ePrescriptionState":"active"}]})",
       [](IQDPrescriptionData& r) {
         TRef<IQDMedicationItemList> items = r.GetMedicationList();
         // ASSERT leaves just this lambda, which is enough to keep the index calls below off a
         // short list.
         ASSERT_EQ(items->GetCount(), 2);
         EXPECT_EQ(items->GetMedication(0)->GetName(), "First");
         EXPECT_EQ(items->GetMedication(1)->GetePrescriptionState(),
                   TPrescribingItemState::psActive);
         // The reader links the item back to the record that holds it, by address.
         EXPECT_EQ(items->GetMedication(1)->GetPrescriptionData(), &r);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The temporary returned by Read lives until the end of this full expression, so the reference
    // handed to check stays valid throughout it.
    c.check(*Read(c.json));
  }
}

// Errors come out of the reader as exceptions, and no half-read record is returned; the exception
// type and the message are both pinned.
TEST_F(PrescriptionJSON, BadMembersRaiseAndReturnNothing) {
  ExpectRaises<EQDException>([] { Read(R"({"PrescriberType":"Nurse"})"); },
                             "Unknown prescriber type \"Nurse\".");
  // Leaving HospitalProvider out is fine, but once present it must be an object: even null is
  // refused.
  for (const char* provider : {R"("Dr Ward")", "null", "[]", "12"}) {
    SCOPED_TRACE(provider);
    ExpectRaises<EQDPrescriptionSerialisationException>(
        [provider] { Read(std::string(R"({"HospitalProvider":)") + provider + "}"); },
        "JSON Decode Error: \"HospitalProvider\" should be an object");
  }
  // The first item is good, so this shows that a bad value in a later item fails the whole record.
  ExpectRaises<EQDException>(
      [] { Read(R"({"MedicationList":[{"Name":"x"},{"AuthorityType":"Authority"}]})"); },
      "Unknown authority type \"Authority\".");
  ExpectRaises<EJSONError>([] { Read(R"({"MedicationList":[{"Name":"x"},"y"]})"); },
                           "type mismatch - read object");
}

// Gives the fields values that differ from their starting ones, so that a member dropped or mixed
// up on the way leaves a difference in the second text.
TEST_F(PrescriptionJSON, WholeRecordSurvivesWritingAndReading) {
  TRef<TQDPrescriptionData> record = MakeRef<TQDPrescriptionData>();
  record->SetProviderNumber("2426621B");
  record->SetPrescriberType(TPrescriberType::prescriberDentist);
  record->SetPatientMedicareNumber("29501012341");
  record->SetPBENumber("PBE1");
  record->SetSafetyNet(true);
  record->SetConcessional(true);
  record->SetPatientFirstName("Ann");
  record->SetPatientSurname("Citizen");
  record->SetPatientAddress("1 Main St");
  record->SetPatientSuburb("Town");
  record->SetPatientState("QLD");
  record->SetPatientPostcode("4000");
  record->SetPatientDOB(EncodeDate(1950, 2, 3));
  // Milliseconds are included so that a date written to whole seconds would fail the comparison of
  // the two dates below.
  record->SetDate(EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 321));
  record->SetPBS(true);
  record->SetRPBS(true);
  record->SetScriptNumber("00012345");
  record->SetPatientDVANumber("QX123");
  record->SetPrescriberCountry("AU");
  record->SetNotes("note");
  record->SetInternalID("ID-1");
  record->SetUploadToMyHealthRecord(true);
  record->SetActiveIngredientPrescribingType(
      TActiveIngredientPrescribingType::aiptActiveIngredientAndBrandNameWithBSNotPermitted);
  record->SetEmergencySupply(true);
  record->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  record->SetAnnotation("CTG01B");
  record->SetUpdatedBy("user");
  record->SetSendToPharmacyString("Chemist");
  record->SetExcludeASL(true);
  record->SetPrescriptionPlacerGroupNumberID("G-1");
  record->SetPrescriptionPlacerOrderNumberID("O-1");
  record->SetPrescriptionStatusType(TPrescriptionStatusType::pstEdit);
  record->SetNameOfPharmacy("Chemist");
  record->SetUpdatedDate("2024-05-06");
  record->SetOriginGUID("GUID");
  record->GetPrescriptionToken()->SetToken("TOK");
  record->GetPrescriptionToken()->SetMobileNumber("0400");
  record->GetPrescriptionToken()->SetEmailAddress("a@b.c");
  TRef<IPrescriber> prescriber = record->GetPrescriber();
  prescriber->SetGivenName("Bob");
  prescriber->SetFamilyName("Jones");
  prescriber->SetPrescriberNumber("2345678");
  prescriber->SetState("QLD");
  prescriber->SetPracticeName("Clinic");
  TRef<IHL7XCN> provider = MakeRef<TDefaultXCN>();
  provider->SetIDNumber("0123456A");
  provider->SetFamilyName("Ward");
  provider->SetNameTypeCode("L");
  provider->SetAssigningAuthority(MakeRef<TDefaultHD>("AUSHICPR", "", ""));
  record->SetHospitalProvider(provider);
  for (const char* name : {"Amoxicillin", "Paracetamol"}) {
    TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
    item->SetName(name);
    item->SetRepeats(1);
    item->SetInterval("3 days");
    item->SetePrescriptionState(TPrescribingItemState::psActive);
    // The item takes its provider and prescriber number from the linked prescription when written,
    // so the link must be in place before the record is turned into JSON.
    item->SetPrescriptionData(record.get());
    record->AddMedication(item);
  }

  const std::string written = record->GetAsJSONObject()->GetasText();
  TRef<IQDPrescriptionData> copy = Read(written);
  // Comparing the two texts covers the written members in one step. A member missing from both
  // would slip through, which is why single values are read back below.
  EXPECT_EQ(copy->GetAsJSONObject()->GetasText(), written);
  EXPECT_EQ(copy->GetDate(), record->GetDate());
  EXPECT_EQ(copy->GetPrescriberType(), TPrescriberType::prescriberDentist);
  EXPECT_EQ(copy->GetPrescriptionSelection(), TPrescriptionSelectionType::psltElectronic);
  EXPECT_EQ(copy->GetPrescriber()->GetPracticeName(), "Clinic");
  EXPECT_EQ(copy->GetHospitalProvider()->GetAssigningAuthority()->GetNameSpaceID(), "AUSHICPR");
  ASSERT_EQ(copy->GetMedicationList()->GetCount(), 2);
  TRef<IQDMedicationItem> second = copy->GetMedicationList()->GetMedication(1);
  EXPECT_EQ(second->GetName(), "Paracetamol");
  EXPECT_EQ(second->GetInterval(), "3 days");
  // The items must point to the new record, not to the one that was written.
  EXPECT_EQ(second->GetPrescriptionData(), copy.get());
  // Each item carries the prescription's provider and prescriber number.
  TRef<IJSONObject> itemObject = second->GetAsJSONObject();
  EXPECT_EQ(itemObject->GetMemberString("PrescriberNumber"), "2345678");
  EXPECT_EQ(itemObject->ObjectByName("HospitalProvider")->GetMemberString("familyName"), "Ward");
}

// Null and empty providers are written differently: a null one gives an object with no members, an
// empty one gives two empty nested objects. Reading turns null into empty, so a second writing of
// such a record differs from the first.
TEST_F(PrescriptionJSON, MissingHospitalProviderBecomesAnEmptyOne) {
  TRef<IQDPrescriptionData> record = MakeRef<TQDPrescriptionData>();
  ASSERT_EQ(record->GetHospitalProvider(), nullptr);
  TRef<IQDPrescriptionData> copy = Read(record->GetAsJSONObject()->GetasText());
  ASSERT_NE(copy->GetHospitalProvider(), nullptr);
  EXPECT_EQ(copy->GetAsJSONObject()->ObjectByName("HospitalProvider")->GetcompactText(),
            R"({"assigningAuthority":{},"assigningFacility":{}})");
}

}  // namespace
}  // namespace halyard
