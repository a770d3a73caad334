// The patient segments: PID's one moving child per repeating field, its return to repeat 1, its
// counts and lists (some made without delete or swap), the negative-index assertions and the
// date of birth as stored; PD1's text repeats and adders, MRG's adders and NPU's bed location.
#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/types/NehtaIdentifiers.h"
#include "hl7/THL7MRGGen.h"
#include "hl7/THL7NPUGen.h"
#include "hl7/THL7PD1Gen.h"
#include "hl7/THL7PIDGen.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The header makes the segment under test the one at position 1, the index the tests below ask
// for.
const char* const kPatientHeader = "MSH|^~\\&|A\r";
// Made-up identifiers that pass the public checks: an IHI (Luhn) and two Medicare card numbers.
const char* const kIHI = "8003608166690503";
const char* const kMedicare = "2123456701";
const char* const kMedicareOther = "4295017641";

// Despite the parameter's name it takes the text of any segment; the PD1, MRG and NPU tests use it
// as well. The header and the closing carriage return are added here.
TRef<THL7_Message> Patient(const std::string& pid) {
  return ParsedMessage(std::string(kPatientHeader) + pid + "\r");
}

// Comparing the whole segment text also shows changes in fields and repeats that a test did not
// mean to touch.
std::string SegmentText(const TRef<THL7_Message>& message) {
  return message->GetHL7SegmentString(1);
}

// The other tests compare what they read with these same constants, so a mistyped digit would pass
// unnoticed there.
TEST(HL7PatientSegmentsTest, FixtureIdentifiersPassTheirChecks) {
  EXPECT_TRUE(IsValidIHI(kIHI));
  EXPECT_TRUE(IsValidMedicareNumber(kMedicare));
  EXPECT_TRUE(IsValidMedicareNumber(kMedicareOther));
}

TEST(HL7PatientSegmentsTest, OneChildServesEveryRepeatOfAnIdentifierField) {
  // PID-3 gets three repeats. In the third, the assigning authority is itself split by ampersands,
  // and its universal ID is the second part, 1.2.36.1.
  auto message = Patient(std::string("PID|1||") + kIHI + "^^^AUSHIC^NI~" + kMedicare +
                         "^^^AUSHIC^MC~MRN7^^^HOSP&1.2.36.1&ISO^MR");
  auto pid = LibrarySegment<IPID>(message, "PID", 1);
  TRef<IHL7CX> first = pid->GetInternal_ID(0);
  EXPECT_EQ(first->GetIDNumber(), kIHI);
  EXPECT_EQ(first->GetIdentifierTypeCode(), "NI");
  // Fetching index 1 moves the one child object, so everything expected of repeat 1 is checked
  // before this line. Code that needs two repeats at once must copy the values out first.
  TRef<IHL7CX> second = pid->GetInternal_ID(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetIDNumber(), kMedicare) << "the first reference now reads repeat 2";
  EXPECT_EQ(pid->GetInternal_ID(2)->GetAssigningAuthority()->GetUniversalID(), "1.2.36.1");
  EXPECT_EQ(pid->GetInternal_ID_Count(), 3);
  // A single composite addresses the first repeat of its field whatever the indexed ones did.
  EXPECT_EQ(pid->GetSetID(), "1");

  // Writing through the child object changes the repeat it points at.
  pid->GetInternal_ID(1)->SetIdentifierTypeCode("MC2");
  // The child last stood at repeat 3; fetching index 1 again brought it back, so MC2 lands in the
  // second repeat and the other two are unchanged.
  EXPECT_EQ(SegmentText(message), std::string("PID|1||") + kIHI + "^^^AUSHIC^NI~" + kMedicare +
                                      "^^^AUSHIC^MC2~MRN7^^^HOSP&1.2.36.1&ISO^MR");
}

TEST(HL7PatientSegmentsTest, PlainReadsAfterAnIndexedTextReadTheFirstRepeat) {
  // PID-8 repeats only so that a segment left at repeat 2 would read "M".
  auto message = Patient("PID|1|||||||F~M");
  auto pid = LibrarySegment<IPID>(message, "PID", 1);
  // Index 1 is repeat 2. The field was empty, so the write leaves an empty first repeat and the
  // text ends in ~US.
  pid->SetIdentity_Reliability_Code(1, "US");
  EXPECT_EQ(pid->GetSex(), "F");
  EXPECT_EQ(pid->GetIdentity_Reliability_Code(1), "US");
  EXPECT_EQ(pid->GetIdentity_Reliability_Code(0), "");
  // The sex is read again because the indexed getter moves the segment just as the setter does;
  // each must return it to repeat 1.
  EXPECT_EQ(pid->GetSex(), "F");
  // The empty first repeat counts, so one written value gives a count of 2.
  EXPECT_EQ(pid->Identity_Reliability_Code_Count(), 2);
  EXPECT_EQ(SegmentText(message), "PID|1|||||||F~M||||||||||||||||||||||||~US");
}

TEST(HL7PatientSegmentsTest, CountsAreZeroForAnEmptyFieldAndOneForAPlainValue) {
  struct Case {
    const char* Segment;
    std::int32_t Race;
    std::int32_t Names;
    std::int32_t HomePhones;
  };
  // In the last case PID-5 is A~B~C, PID-10 is X~Y and PID-13 is 1~2, which gives two races, three
  // names and two phones. The numbers differ so that a count taken from the names would show.
  const Case cases[] = {
      {"PID|1", 0, 0, 0},
      {"PID|1||||CITIZEN^JANE|||||2131-1^Other^HL70005|||^PRN^PH^^^02^99990000", 1, 1, 1},
      {"PID|1||||A~B~C|||||X~Y|||1~2", 2, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto pid = LibrarySegment<IPID>(Patient(c.Segment), "PID", 1);
    EXPECT_EQ(pid->Race_count(), c.Race);
    // The list must agree with the segment's own count, also at zero.
    EXPECT_EQ(pid->GetRace_List()->GetCount(), c.Race);
    EXPECT_EQ(pid->GetPatient_Name_Count(), c.Names);
    EXPECT_EQ(pid->GetPhone_Number_Home_Count(), c.HomePhones);
  }
}

TEST(HL7PatientSegmentsTest, ListsDeleteAndSwapRepeatsInTheMessage) {
  auto message = Patient(std::string("PID|1||") + kIHI + "^^^AUSHIC^NI~" + kMedicare +
                         "^^^AUSHIC^MC~MRN7^^^HOSP^MR||CITIZEN^JANE~SMITH^JANE^^^^^B");
  auto pid = LibrarySegment<IPID>(message, "PID", 1);
  TRef<IHL7CXList> ids = pid->GetInternal_ID_List();
  // Deleting moves the later repeats down by one: the Medicare number goes from index 1 to 0 and
  // MRN7 from 2 to 1. A loop that deletes several should therefore run from the end.
  ids->Delete(0);
  EXPECT_EQ(ids->GetCount(), 2);
  EXPECT_EQ(ids->GetItem(0)->GetIDNumber(), kMedicare);
  EXPECT_EQ(ids->GetItem(1)->GetIDNumber(), "MRN7");

  // Swap exchanges whole repeats, so the name type B travels with SMITH^JANE to the front.
  pid->GetPatient_Name_List()->Swap(0, 1);
  EXPECT_EQ(SegmentText(message), std::string("PID|1||") + kMedicare +
                                      "^^^AUSHIC^MC~MRN7^^^HOSP^MR||SMITH^JANE^^^^^B~CITIZEN^JANE");
}

TEST(HL7PatientSegmentsTest, ListsMadeWithoutDeleteOrSwapRefuseAndChangeNothing) {
  // Each of the three lists has two repeats. Indexes 0 and 1 therefore exist, and a refusal cannot
  // come from an index out of range.
  const std::string text = std::string(kPatientHeader) +
                           "PID|1||||||||||||^PRN^PH^^^02^99990000~^NET^X.400^a@example.org|"
                           "^WPN^PH^^^03^88880000~^WPN^FX^^^03^88881111||||||||" +
                           kMedicare + "^^^AUSHIC^MC~" + kMedicareOther + "^^^AUSHIC^MC\r";
  struct Case {
    const char* Name;
    std::function<void(IPID&)> Call;
    const char* Message;
  };
  // The phone lists refuse only the swap, the mother's identifiers refuse the delete too. The swap
  // text speaks of an XAD list for phones and identifiers alike, so it does not tell the type of
  // the list.
  const Case cases[] = {
      {"swap home phones", [](IPID& pid) { pid.GetPhone_Number_Home_List()->Swap(0, 1); },
       "Swap not supported for this XAD List"},
      {"swap business phones",
       [](IPID& pid) { pid.GetPhone_Number_Business_List()->Swap(0, 1); },
       "Swap not supported for this XAD List"},
      {"delete a mother's identifier",
       [](IPID& pid) { pid.GetMothers_Identifier_List()->Delete(0); }, "Not Supported"},
      {"swap mother's identifiers",
       [](IPID& pid) { pid.GetMothers_Identifier_List()->Swap(0, 1); },
       "Swap not supported for this XAD List"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = ParsedMessage(text);
    auto pid = LibrarySegment<IPID>(message, "PID", 1);
    ExpectRaises<EHL7FailedMethod>([&] { c.Call(*pid); }, c.Message);
    // The whole message is compared, so a call that changed a repeat before raising would fail
    // here.
    EXPECT_EQ(message->GetHL7MessageString(), text);
  }
  // The phone lists do delete.
  auto message = ParsedMessage(text);
  // Both statements fetch the segment anew, which shows that the delete is made in the message and
  // not just in one object. The second phone repeat, the one with the e-mail address, moves to
  // index 0.
  LibrarySegment<IPID>(message, "PID", 1)->GetPhone_Number_Home_List()->Delete(0);
  EXPECT_EQ(LibrarySegment<IPID>(message, "PID", 1)->GetPhone_Number_Home(0)->GetEmailAddress(),
            "a@example.org");
}

TEST(HL7PatientSegmentsTest, NegativeIndexesAssertNamingTheGetter) {
  struct Case {
    const char* Message;
    std::function<void(IPID&)> Call;
  };
  // The texts repeat the getters' exact spelling, with a small g for ethnic group and citizenship.
  // The two setter cases at the end expect the name of the getter, not of the setter.
  const Case cases[] = {
      {"Passed negative index to THL7PID.GetInternal_ID", [](IPID& p) { p.GetInternal_ID(-1); }},
      {"Passed negative index to THL7PID.GetAlternate_ID", [](IPID& p) { p.GetAlternate_ID(-1); }},
      {"Passed negative index to THL7PID.GetPatient_Name", [](IPID& p) { p.GetPatient_Name(-1); }},
      {"Passed negative index to THL7PID.GetPatient_Alias",
       [](IPID& p) { p.GetPatient_Alias(-1); }},
      {"Passed negative index to THL7PID.GetRace", [](IPID& p) { p.GetRace(-1); }},
      {"Passed negative index to THL7PID.GetPatient_Address",
       [](IPID& p) { p.GetPatient_Address(-1); }},
      {"Passed negative index to THL7PID.GetPhone_Number_Home",
       [](IPID& p) { p.GetPhone_Number_Home(-1); }},
      {"Passed negative index to THL7PID.GetPhone_Number_Business",
       [](IPID& p) { p.GetPhone_Number_Business(-1); }},
      {"Passed negative index to THL7PID.GetMothers_Identifier",
       [](IPID& p) { p.GetMothers_Identifier(-1); }},
      {"Passed negative index to THL7PID.getEthnic_Group", [](IPID& p) { p.getEthnic_Group(-1); }},
      {"Passed negative index to THL7PID.getCitizenship", [](IPID& p) { p.getCitizenship(-1); }},
      {"Passed negative index to THL7PID.GetIdentity_Reliability_Code",
       [](IPID& p) { p.GetIdentity_Reliability_Code(-1); }},
      // Index -1 would address repeat 1 and overwrite it, so the setters check as well.
      {"Passed negative index to THL7PID.GetInternal_ID",
       [](IPID& p) { p.SetInternal_ID(-1, p.GetExternal_PID()); }},
      {"Passed negative index to THL7PID.GetIdentity_Reliability_Code",
       [](IPID& p) { p.SetIdentity_Reliability_Code(-1, "X"); }},
  };
  // The identifier, alternate ID and name fields hold one value each, so a write at a wrong
  // position would overwrite something the comparison below can see.
  const std::string text = std::string(kPatientHeader) + "PID|1|EXT1|ID1|ALT1|NAME\r";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    auto message = ParsedMessage(text);
    auto pid = LibrarySegment<IPID>(message, "PID", 1);
    // Only the beginning of the assertion text is compared, so whatever follows the getter's name
    // is left open.
    ExpectRaisesPrefix<EAssertionFailed>([&] { c.Call(*pid); }, c.Message);
    EXPECT_EQ(message->GetHL7MessageString(), text);
  }
}

TEST(HL7PatientSegmentsTest, DatesAreStoredAndReadBackUnchanged) {
  // An impossible date and plain words are among the texts: the setters neither check nor reformat
  // what they are given, so callers that need a valid date have to test it themselves.
  const char* const texts[] = {"19700101", "197001011230+1000", "1970-13-45", "not a date"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // The stored birth date has a second component, Y, so that a setter replacing the whole field
    // instead of component 1 would be noticed.
    auto message = Patient("PID|1||||||19600101^Y");
    auto pid = LibrarySegment<IPID>(message, "PID", 1);
    pid->SetDate_Of_Birth(text);
    pid->SetPatient_Death_Date(text);
    EXPECT_EQ(pid->GetDate_Of_Birth(), text);
    EXPECT_EQ(pid->GetPatient_Death_Date(), text);
    // Component 2 (the precision) stays as it was.
    EXPECT_EQ(SegmentText(message), std::string("PID|1||||||") + text +
                                        "^Y||||||||||||||||||||||" + text);
  }
}

TEST(HL7PatientSegmentsTest, CompositeSettersCopyTheGivenValueIntoTheirRepeat) {
  // The source is a message of its own, so the setters have to carry the values across from one
  // message to another.
  auto source =
      Patient("PID|1||||CITIZEN^JANE^MARY^^MS^^L||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H");
  auto from = LibrarySegment<IPID>(source, "PID", 1);
  auto message = Patient("PID|1||||OLD^NAME");
  auto pid = LibrarySegment<IPID>(message, "PID", 1);
  // The field has one repeat, so index 1 adds a second and OLD^NAME stays in front of it.
  pid->SetPatient_Name(1, from->GetPatient_Name(0));
  pid->SetPatient_Address(0, from->GetPatient_Address(0));
  // The same source name also fills PID-6, which takes no index. Its text must equal the new
  // repeat of PID-5, with the empty components in the middle kept.
  pid->SetMothers_Maiden_Name(from->GetPatient_Name(0));
  EXPECT_EQ(pid->GetPatient_Name(1)->GetFamilyName(), "CITIZEN");
  EXPECT_EQ(SegmentText(message),
            "PID|1||||OLD^NAME~CITIZEN^JANE^MARY^^MS^^L|CITIZEN^JANE^MARY^^MS^^L|||||"
            "1 TEST STREET^^SYDNEY^NSW^2000^AUS^H");
}

// ---------------------------------------------------------------------------------------------
// PD1, MRG, NPU

TEST(HL7PatientSegmentsTest, LivingDependencyAppendsAndSwapsTextRepeats) {
  auto message = Patient("PD1|S|A");
  auto pd1 = LibrarySegment<IPD1>(message, "PD1", 1);
  // The new value goes behind S as repeat 2. PD1-2 is read afterwards because a segment left at
  // repeat 2 would give an empty text instead of A.
  pd1->AddLiving_Dependency("M");
  EXPECT_EQ(SegmentText(message), "PD1|S~M|A");
  EXPECT_EQ(pd1->Living_Dependency_Count(), 2);
  EXPECT_EQ(pd1->GetLiving_Arrangement(), "A") << "the segment is back at repeat 1";
  // The swap is called on the class itself, hence the cast from the interface.
  dynamic_cast<THL7PD1&>(*pd1).Swap_Living_Dependency(0, 1);
  EXPECT_EQ(SegmentText(message), "PD1|M~S|A");
  TRef<IHL7StringList> list = pd1->GetLiving_Dependency_List();
  // The list holds M and S at 0 and 1, so setting item 2 extends it to M~S~C; deleting item 0 then
  // leaves S~C.
  list->SetItem(2, "C");
  list->Delete(0);
  EXPECT_EQ(SegmentText(message), "PD1|S~C|A");

  // On an empty field the adder writes repeat 1, so D has no separator in front of it.
  auto empty = Patient("PD1");
  LibrarySegment<IPD1>(empty, "PD1", 1)->AddLiving_Dependency("D");
  EXPECT_EQ(SegmentText(empty), "PD1|D");
}

TEST(HL7PatientSegmentsTest, PlaceOfWorshipWrittenAtIndexOneLeavesAnEmptyFirstRepeat) {
  auto source = Patient("PD1|||St Mary's^^77");
  // The value comes from the primary facility, another field of the same composite type, since the
  // setter takes any such object.
  auto facility = LibrarySegment<IPD1>(source, "PD1", 1)->GetPatient_Primary_Facility(0);
  auto message = Patient("PD1|S");
  auto pd1 = LibrarySegment<IPD1>(message, "PD1", 1);
  EXPECT_EQ(pd1->Place_of_Worship_Count(), 0);
  // An indexed setter writes exactly where it is told, even in an empty field: repeat 1 stays
  // empty and the count goes from 0 to 2. The adders would have used the first repeat.
  pd1->SetPlace_of_Worship(1, facility);
  EXPECT_EQ(pd1->Place_of_Worship_Count(), 2);
  EXPECT_EQ(pd1->GetPlace_of_Worship(0)->GetOrganisationName(), "");
  EXPECT_EQ(pd1->GetPlace_of_Worship(1)->GetOrganisationName(), "St Mary's");
  EXPECT_EQ(SegmentText(message), "PD1|S|||||||||||||~St Mary's^^77");
}

TEST(HL7PatientSegmentsTest, AddersAppendAfterTheLastRepeat) {
  auto source = Patient(std::string("MRG|") + kMedicareOther + "^^^AUSHIC^MC");
  auto id = LibrarySegment<IMRG>(source, "MRG", 1)->GetPrior_Patient_ID(0);

  auto message = Patient(std::string("MRG|") + kIHI + "^^^AUSHIC^NI~" + kMedicare +
                         "^^^AUSHIC^MC|ALT1");
  auto mrg = LibrarySegment<IMRG>(message, "MRG", 1);
  // MRG-1 has two repeats, so the added identifier becomes the third; in MRG-2, where ALT1 stands
  // alone, the same value becomes the second.
  mrg->AddPrior_Patient_ID(id);
  EXPECT_EQ(mrg->GetPrior_Patient_ID_Count(), 3);
  mrg->AddPrior_Alternate_Patient_ID(id);
  EXPECT_EQ(SegmentText(message), std::string("MRG|") + kIHI + "^^^AUSHIC^NI~" + kMedicare +
                                      "^^^AUSHIC^MC~" + kMedicareOther + "^^^AUSHIC^MC|ALT1~" +
                                      kMedicareOther + "^^^AUSHIC^MC");

  // PD1's adders, on an empty field: the value becomes the only repeat.
  auto pd1Message = Patient("PD1");
  auto pd1 = LibrarySegment<IPD1>(pd1Message, "PD1", 1);
  pd1->AddDuplicate_Patient(id);
  // The same identifier is added twice on purpose: the adder does not look for duplicates, so the
  // count is 2 and item 1 equals item 0.
  pd1->AddDuplicate_Patient(id);
  EXPECT_EQ(pd1->Duplicate_Patient_Count(), 2);
  EXPECT_EQ(pd1->GetDuplicate_Patient_List()->GetItem(1)->GetIDNumber(), kMedicareOther);
}

TEST(HL7PatientSegmentsTest, BedLocationCopiesEveryComponent) {
  // All nine components are filled, and the fourth, the facility, has three parts of its own, so a
  // component left out of the copy would show in the text.
  auto source = Patient("NPU|W4^R12^B2^RPA&1.2.36.9&ISO^O^N^East^3^Quiet room|U");
  auto from = LibrarySegment<INPU>(source, "NPU", 1);
  EXPECT_EQ(from->GetBed_Status(), "U");
  // The old location has just three components and the status differs from the source's: the copy
  // must replace all of NPU-1 and leave C in NPU-2.
  auto message = Patient("NPU|OLD^ROOM^BED|C");
  auto npu = LibrarySegment<INPU>(message, "NPU", 1);
  npu->SetBed_Location(from->GetBed_Location());
  EXPECT_EQ(SegmentText(message), "NPU|W4^R12^B2^RPA&1.2.36.9&ISO^O^N^East^3^Quiet room|C");
  EXPECT_EQ(npu->GetBed_Location()->GetFacility()->GetUniversalID(), "1.2.36.9");
}

}  // namespace
}  // namespace halyard
