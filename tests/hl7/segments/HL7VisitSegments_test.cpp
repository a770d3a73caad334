// The patient visit segments PV1 and PV2: fields read by name from a hand-written admission,
// adders that append after the last repeat, one moving child per repeating composite, the
// discharge location of PV1-37, lists and index operations, and the first-repeat-only fields of
// PV2. Their null composites are rows of the nil table (HL7SegmentNil_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/THL7PV1Gen.h"
#include "hl7/THL7PV2Gen.h"

namespace halyard {
namespace {

// An admission: doctors carry Medicare provider numbers (valid check characters).
const char kVisitHeader[] = "MSH|^~\\&|PAS|HOSP|LAB|HOSP|20240301101500||ADT^A01|MSG0001|P|2.4\r";
// The MSH is segment 0, so PV1 is read at index 1 and PV2 at index 2. Many tests below rely on the
// exact repeats in this text, such as two attending doctors in PV1-7 and two financial classes in
// PV1-20, so changing a value here changes what they expect.
const char kAdmission[] =
    "MSH|^~\\&|PAS|HOSP|LAB|HOSP|20240301101500||ADT^A01|MSG0001|P|2.4\r"
    "PV1|1|I|W4^12^B^HOSP|E|PRE77^^^HOSP^VN|ED^1^^HOSP"
    "|2045311K^Carter^Ann^^^Dr~3115721B^Nguyen^Tom^^^Dr|4072881H^Ross^Lee||||Y|||A1~A2"
    "||||V123^^^HOSP^VN|DVA^20240101~PRIV^20240201||||C1~C2|||||||||||||HOME^20240310093000"
    "|||||||20240301101500|20240310093000|||||||0526111F^Patel^Raj~204531AL^Wong^Mei\r"
    "PV2|W2^3^A^HOSP||CHEST^Chest pain^L||RING~WATCH||U1~U2|20240301|||||"
    "2045311K^Carter^Ann~3115721B^Nguyen^Tom||||||||||Sydney Clinic^L^77~North Clinic^L^78"
    "|||||||ADJ^more|||||||||||FALL^Falls risk^L~LATEX^Latex allergy^L~ISO^Isolation^L\r";

std::string SegmentText(const TRef<THL7_Message>& message, std::int32_t index) {
  return message->GetHL7SegmentString(index);
}

// `count` field separators: "PV1" + Pipes(37) + "x" puts x in field 37.
std::string Pipes(std::size_t count) {
  // The count runs on from the last field already written: after "PV1|1" it takes Pipes(36), not
  // Pipes(37), to reach field 37.
  return std::string(count, '|');
}

// A change made through the segment's interface (PV1 or PV2, whichever the segment is) and the
// segment text it leaves.
struct ChangeCase {
  // Segment and Expected are both written without the closing carriage return, which ExpectChanges
  // adds before parsing. In the tables each change uses only the pointer that matches the name of
  // its segment and leaves the other parameter unnamed.
  const char* Name;
  std::string Segment;
  std::function<void(IPV1*, IPV2*)> Change;
  std::string Expected;
};

void ExpectChanges(const std::vector<ChangeCase>& cases) {
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case parses a fresh message, so no change can leak into the next row and the rows can
    // stand in any order.
    auto message = ParsedMessage(std::string(kVisitHeader) + c.Segment + "\r");
    auto pv1 = LibrarySegment<IPV1>(message, "PV1", 1);
    auto pv2 = LibrarySegment<IPV2>(message, "PV2", 1);
    c.Change(pv1.get(), pv2.get());
    // The result is read from the message and not through the interface, so a change that also
    // disturbs a neighbouring field or shifts a separator is caught.
    EXPECT_EQ(SegmentText(message, 1), c.Expected);
  }
}

TEST(HL7VisitSegmentsTest, AnAdmissionReadsByName) {
  // The fixture's own numbers are checked first. ASSERT ends the test at a bad one, so a mistyped
  // check character is reported as such.
  for (const char* number : {"2045311K", "3115721B", "4072881H", "0526111F", "204531AL"}) {
    ASSERT_TRUE(IsValidProviderNumber(number)) << number;
  }
  auto message = ParsedMessage(kAdmission);
  auto pv1 = LibrarySegment<IPV1>(message, "PV1", 1);
  ASSERT_TRUE(pv1);
  EXPECT_EQ(pv1->GetPatient_Class(), "I");
  EXPECT_EQ(pv1->GetAssigned_Patient_Location()->GetPointOfCare(), "W4");
  EXPECT_EQ(pv1->GetAssigned_Patient_Location()->GetBed(), "B");
  EXPECT_EQ(pv1->GetAssigned_Patient_Location()->GetFacility()->GetNameSpaceID(), "HOSP");
  EXPECT_EQ(pv1->GetPreadmit_Number()->GetIDNumber(), "PRE77");
  EXPECT_EQ(pv1->GetPrior_Patient_Location()->GetPointOfCare(), "ED");
  EXPECT_EQ(pv1->GetAttending_Doctor_Count(), 2);
  EXPECT_EQ(pv1->GetAttending_Doctor(1)->GetFamilyName(), "Nguyen");
  EXPECT_EQ(pv1->GetReferring_Doctor(0)->GetIDNumber(), "4072881H");
  EXPECT_EQ(pv1->GetPreAdmit_Test_Indicator(), "Y");
  EXPECT_EQ(pv1->GetAmbulatory_Status(1), "A2");
  EXPECT_EQ(pv1->GetVisit_Number()->GetAssigningAuthority()->GetNameSpaceID(), "HOSP");
  EXPECT_EQ(pv1->GetFinancial_Class_Count(), 2);
  EXPECT_EQ(pv1->GetFinancial_Class(1)->GetFinancialClass(), "PRIV");
  EXPECT_EQ(pv1->GetFinancial_Class(1)->GetEffectiveDate(), "20240201");
  EXPECT_EQ(pv1->GetContract_Code_Count(), 2);
  EXPECT_EQ(pv1->GetDischarge_To_Location()->GetDischargeLocation(), "HOME");
  EXPECT_EQ(pv1->GetDischarge_To_Location()->GetEffectiveDate(), "20240310093000");
  EXPECT_EQ(pv1->GetAdmit_Date(), "20240301101500");
  EXPECT_EQ(pv1->GetDischarge_Date(), "20240310093000");
  EXPECT_EQ(pv1->GetOther_Health_Care_Provider_Count(), 2);
  EXPECT_EQ(pv1->GetOther_Health_Care_Provider(1)->GetGivenName(), "Mei");

  auto pv2 = LibrarySegment<IPV2>(message, "PV2", 2);
  ASSERT_TRUE(pv2);
  EXPECT_EQ(pv2->GetPrior_Pending_Location()->GetRoom(), "3");
  EXPECT_EQ(pv2->GetAdmit_Reason()->GetText(), "Chest pain");
  EXPECT_EQ(pv2->GetPatient_Valuables_Count(), 2);
  EXPECT_EQ(pv2->GetExpected_Admit_Date(), "20240301");
  // PV2-13 holds Carter and Nguyen, but its getter takes no index and gives the first repeat.
  EXPECT_EQ(pv2->GetReferral_Source_Code()->GetFamilyName(), "Carter");
  EXPECT_EQ(pv2->GetClinic_Organization_Name_Count(), 2);
  EXPECT_EQ(pv2->GetClinic_Organization_Name(1)->GetOrganisationName(), "North Clinic");
  // The field holds "ADJ^more", and the plain text getter returns its first component only.
  EXPECT_EQ(pv2->GetPatient_Charge_Adjust_Code(), "ADJ");
  EXPECT_EQ(pv2->Precaution_Code_Count(), 3);
  EXPECT_EQ(pv2->GetPrecaution_Code(2)->GetText(), "Isolation");
  // An empty field counts as 0 repeats and not as one empty repeat.
  EXPECT_EQ(pv2->Recreational_Drug_Use_Code_Count(), 0);

  // An indexed read leaves the segment at the first repeat for the next plain read.
  EXPECT_EQ(pv2->GetPatient_Valuables(1), "WATCH");
  // PV2-7 holds "U1~U2", so a position left on the second repeat by the read before would give U2
  // here.
  EXPECT_EQ(pv2->GetVisit_User_Code(), "U1");
  EXPECT_EQ(pv1->GetContract_Code(1), "C2");
  EXPECT_EQ(pv1->GetPatient_Class(), "I");
}

TEST(HL7VisitSegmentsTest, PlainTextFieldsWriteTheirOwnField) {
  auto message = ParsedMessage(std::string(kVisitHeader) + "PV1|1\rPV2\r");
  auto pv1 = LibrarySegment<IPV1>(message, "PV1", 1);
  auto pv2 = LibrarySegment<IPV2>(message, "PV2", 2);
  pv1->SetPreAdmit_Test_Indicator("Y");
  pv1->SetAdmit_Date("202403011015");
  pv2->SetVisit_Priorty_Code("2");
  pv2->SetFirst_Similar_Ilness_Date("20230101");
  EXPECT_EQ(pv1->GetPreAdmit_Test_Indicator(), "Y");
  // The separators add up to the field numbers: 1 + 11 puts the indicator in PV1-12, and 32 more
  // put the date in PV1-44. In the PV2 below, 25 and then 4 more give fields 25 and 29. Setting a
  // field past the end fills the gap with empty fields.
  EXPECT_EQ(SegmentText(message, 1), "PV1|1" + Pipes(11) + "Y" + Pipes(32) + "202403011015");
  EXPECT_EQ(SegmentText(message, 2), "PV2" + Pipes(25) + "2" + Pipes(4) + "20230101");
}

TEST(HL7VisitSegmentsTest, AddersAppendAfterTheLastRepeat) {
  auto source = ParsedMessage(std::string(kVisitHeader) + "PV1" + Pipes(7) + "0526111F^Patel^Raj^^^Dr" +
                              Pipes(13) + "PRIV^20240201\rPV2" + Pipes(23) + "North Clinic^L^78\r");
  // The segment references in these three lines are temporaries that end with their statement.
  // Only the children are kept, and they are read again each time an adder in the table copies
  // from them.
  auto doctor = LibrarySegment<IPV1>(source, "PV1", 1)->GetAttending_Doctor(0);
  auto financialClass = LibrarySegment<IPV1>(source, "PV1", 1)->GetFinancial_Class(0);
  auto clinic = LibrarySegment<IPV2>(source, "PV2", 2)->GetClinic_Organization_Name(0);
  // Each adder is tried with and without existing repeats where the difference matters. On an
  // empty field the new value becomes the first repeat with no leading "~", and after two repeats
  // it becomes the third. The same doctor is added to PV1-7 and to PV1-52, so an adder that wrote
  // to the wrong field would show.
  ExpectChanges({
      {"attending doctor, third", "PV1" + Pipes(7) + "2045311K^Carter~3115721B^Nguyen",
       [&](IPV1* pv1, IPV2*) { pv1->AddAttending_Doctor(doctor); },
       "PV1" + Pipes(7) + "2045311K^Carter~3115721B^Nguyen~0526111F^Patel^Raj^^^Dr"},
      {"attending doctor, first", "PV1|1",
       [&](IPV1* pv1, IPV2*) { pv1->AddAttending_Doctor(doctor); },
       "PV1|1" + Pipes(6) + "0526111F^Patel^Raj^^^Dr"},
      {"other provider", "PV1|1",
       [&](IPV1* pv1, IPV2*) { pv1->AddOther_Health_Care_Provider(doctor); },
       "PV1|1" + Pipes(51) + "0526111F^Patel^Raj^^^Dr"},
      {"financial class", "PV1" + Pipes(20) + "DVA^20240101",
       [&](IPV1* pv1, IPV2*) { pv1->AddFinancial_Class(financialClass); },
       "PV1" + Pipes(20) + "DVA^20240101~PRIV^20240201"},
      {"contract code, third", "PV1" + Pipes(24) + "C1~C2",
       [&](IPV1* pv1, IPV2*) { pv1->AddContract_Code("C3"); }, "PV1" + Pipes(24) + "C1~C2~C3"},
      {"contract code, only", "PV1|1", [&](IPV1* pv1, IPV2*) { pv1->AddContract_Code("C3"); },
       "PV1|1" + Pipes(23) + "C3"},
      {"patient valuables, second", "PV2" + Pipes(5) + "RING",
       [&](IPV1*, IPV2* pv2) { pv2->AddPatient_Valuables("WATCH"); },
       "PV2" + Pipes(5) + "RING~WATCH"},
      {"patient valuables, only", "PV2|W2",
       [&](IPV1*, IPV2* pv2) { pv2->AddPatient_Valuables("WATCH"); }, "PV2|W2||||WATCH"},
      {"clinic, first", "PV2|W2",
       [&](IPV1*, IPV2* pv2) { pv2->AddClinic_Organization_Name(clinic); },
       "PV2|W2" + Pipes(22) + "North Clinic^L^78"},
  });
}

TEST(HL7VisitSegmentsTest, OneChildServesEveryRepeatOfAField) {
  auto message = ParsedMessage(kAdmission);
  auto pv1 = LibrarySegment<IPV1>(message, "PV1", 1);
  TRef<IHL7XCN> first = pv1->GetAttending_Doctor(0);
  EXPECT_EQ(first->GetFamilyName(), "Carter");
  // Asking for repeat 1 moves the child that `first` already refers to. Code that needs values
  // from two repeats must read what it wants from one before asking for the next.
  TRef<IHL7XCN> second = pv1->GetAttending_Doctor(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetFamilyName(), "Nguyen") << "the same object, now on repeat 2";
  // The list hands out the same child as the indexed getter, so reading item 0 through it moves
  // `second` back to Carter as well.
  EXPECT_EQ(pv1->GetAttending_Doctor_List()->GetItem(0)->GetFamilyName(), "Carter");
  EXPECT_EQ(second->GetFamilyName(), "Carter");

  // Writing through the moved child writes the repeat it stands on.
  TRef<IHL7FC> financialClass = pv1->GetFinancial_Class(1);
  financialClass->SetEffectiveDate("20240301");
  // Reading repeat 0 moves the child away from the repeat just written. The write has already
  // reached the segment, so 20240301 is still found in repeat 1, and the 20240101 of repeat 0 has
  // not changed.
  EXPECT_EQ(pv1->GetFinancial_Class(0)->GetEffectiveDate(), "20240101");
  EXPECT_EQ(pv1->GetFinancial_Class(1)->GetEffectiveDate(), "20240301");
}

TEST(HL7VisitSegmentsTest, DischargeLocationTakesComponentOneAndTheTimeInComponentTwo) {
  auto message = ParsedMessage(std::string(kVisitHeader) + "PV1|1\r");
  auto pv1 = LibrarySegment<IPV1>(message, "PV1", 1);
  TRef<IHL7CM_PV137> location = pv1->GetDischarge_To_Location();
  // The time is set first on purpose of position: component 2 is written while component 1 is
  // still empty, and the location then fills component 1 without pushing the time along.
  location->SetEffectiveDate("20240310093000");
  location->SetDischargeLocation("HOME");
  EXPECT_EQ(SegmentText(message, 1), "PV1|1" + Pipes(36) + "HOME^20240310093000");

  // The time is the first sub-component of component 2; a precision after it stays.
  auto other =
      ParsedMessage(std::string(kVisitHeader) + "PV1|1" + Pipes(36) + "NURSING HOME^20240311&M\r");
  auto source = LibrarySegment<IPV1>(other, "PV1", 1);
  EXPECT_EQ(source->GetDischarge_To_Location()->GetEffectiveDate(), "20240311");
  // Only the location and the time are carried over. The "&M" of the source does not reach the
  // target, and both parts of the earlier HOME^20240310093000 are replaced.
  pv1->SetDischarge_To_Location(source->GetDischarge_To_Location());
  EXPECT_EQ(SegmentText(message, 1), "PV1|1" + Pipes(36) + "NURSING HOME^20240311");
}

TEST(HL7VisitSegmentsTest, ListsAndIndexOperationsWorkOnTheirField) {
  // The delete and swap for the financial class are called on the class, so the interface pointer
  // has to be cast first. The cast gives null for anything that is not a THL7PV1, and the rows use
  // the result unchecked, so it belongs in PV1 rows only.
  auto pv1Class = [](IPV1* pv1) { return dynamic_cast<THL7PV1*>(pv1); };
  // Indexes count from zero, so Swap(0, 2) trades the outer two of three repeats and leaves the
  // middle one in place. Setting contract code 3 when only C1 exists makes four repeats,
  // "C1~~~C4". Clearing the directives empties field 45 but keeps its separator: 45 bars, the
  // repeats and one more bar become 46 bars, so the date stays in field 46.
  ExpectChanges({
      {"other provider list, delete first", "PV1|1" + Pipes(51) + "0526111F^Patel~204531AL^Wong",
       [](IPV1* pv1, IPV2*) { pv1->GetOther_Healthcare_Provider_List()->Delete(0); },
       "PV1|1" + Pipes(51) + "204531AL^Wong"},
      {"attending doctor list, swap", "PV1" + Pipes(7) + "A^One~B^Two~C^Three",
       [](IPV1* pv1, IPV2*) { pv1->GetAttending_Doctor_List()->Swap(0, 2); },
       "PV1" + Pipes(7) + "C^Three~B^Two~A^One"},
      {"financial class, delete without a list", "PV1" + Pipes(20) + "DVA~PRIV~SELF",
       [&](IPV1* pv1, IPV2*) { pv1Class(pv1)->Delete_Financial_Class(0); },
       "PV1" + Pipes(20) + "PRIV~SELF"},
      {"financial class, swap without a list", "PV1" + Pipes(20) + "DVA~PRIV~SELF",
       [&](IPV1* pv1, IPV2*) { pv1Class(pv1)->Swap_Financial_Class(0, 2); },
       "PV1" + Pipes(20) + "SELF~PRIV~DVA"},
      {"contract code list, set item at the count appends", "PV1" + Pipes(24) + "C1~C2",
       [](IPV1* pv1, IPV2*) {
         TRef<IHL7StringList> codes = pv1->GetContract_Code_List();
         // Index 2 equals the count of "C1~C2", so the set appends and gives "C1~C2~C3". The
         // delete that follows works on this new state and leaves "C2~C3", which shows that the
         // list keeps up with its own changes.
         codes->SetItem(codes->GetCount(), "C3");
         codes->Delete(0);
       },
       "PV1" + Pipes(24) + "C2~C3"},
      {"contract code beyond the count, empty repeats before it", "PV1" + Pipes(24) + "C1",
       [](IPV1* pv1, IPV2*) { pv1->SetContract_Code(3, "C4"); }, "PV1" + Pipes(24) + "C1~~~C4"},
      {"ambulatory status list, swap", "PV1" + Pipes(15) + "A1~A2",
       [](IPV1* pv1, IPV2*) { pv1->GetAmbulatory_Status_List()->Swap(0, 1); },
       "PV1" + Pipes(15) + "A2~A1"},
      {"precaution list, delete the middle one",
       "PV2" + Pipes(41) + "FALL^Falls~LATEX^Latex~ISO^Isolation",
       [](IPV1*, IPV2* pv2) { pv2->GetPrecaution_Code_List()->Delete(1); },
       "PV2" + Pipes(41) + "FALL^Falls~ISO^Isolation"},
      {"advance directive list, clear", "PV2" + Pipes(45) + "DNR~OTH|20240101",
       [](IPV1*, IPV2* pv2) { pv2->GetAdvance_Directive_Code_List()->Clear(); },
       "PV2" + Pipes(46) + "20240101"},
      {"drug use list, swap", "PV2" + Pipes(39) + "T^Tobacco~A^Alcohol",
       [](IPV1*, IPV2* pv2) { pv2->GetRecreational_Drug_Use_Code_List()->Swap(0, 1); },
       "PV2" + Pipes(39) + "A^Alcohol~T^Tobacco"},
  });

  auto empty = ParsedMessage(std::string(kVisitHeader) + "PV2|W2\r");
  auto pv2 = LibrarySegment<IPV2>(empty, "PV2", 1);
  // The segment ends long before field 41. Both the count method and the list must treat the
  // absent field as having no items.
  EXPECT_EQ(pv2->Precaution_Code_Count(), 0);
  EXPECT_EQ(pv2->GetPrecaution_Code_List()->GetCount(), 0);
}

TEST(HL7VisitSegmentsTest, SingleValuedFieldsOfPV2WriteTheFirstRepeatOnly) {
  const std::string visit =
      "PV2" + Pipes(7) + "U1~U2" + Pipes(6) + "2045311K^Carter^Ann~3115721B^Nguyen^Tom\r";
  const std::string doctor = "PV1|1" + Pipes(6) + "0526111F^Patel^Raj\r";
  // The PV2 comes first here, so it is segment 1 and the PV1 is segment 2, the reverse of
  // kAdmission. Both texts already end with their carriage return.
  auto message = ParsedMessage(kVisitHeader + visit + doctor);
  auto pv2 = LibrarySegment<IPV2>(message, "PV2", 1);
  auto pv1 = LibrarySegment<IPV1>(message, "PV1", 2);
  pv2->SetReferral_Source_Code(pv1->GetAttending_Doctor(0));
  pv2->SetVisit_User_Code("U9");
  // Each setter replaces the first repeat and leaves the second alone: "U1~U2" becomes "U9~U2",
  // and Nguyen stays behind the new doctor in field 13. The field is not cut down to the single
  // value that was set.
  EXPECT_EQ(SegmentText(message, 1),
            "PV2" + Pipes(7) + "U9~U2" + Pipes(6) + "0526111F^Patel^Raj~3115721B^Nguyen^Tom");
  EXPECT_EQ(pv2->GetReferral_Source_Code()->GetIDNumber(), "0526111F");
}

}  // namespace
}  // namespace halyard
