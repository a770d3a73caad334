// The insurance segments IN1, IN2, IN3 and the guarantor GT1: an order's insurance read by name (IN1-10 an
// identifier, IN1-11 an organisation), one moving child per repeating composite, the return to
// the first repeat after an indexed text access (also one the message refuses), the repeating
// fields that have a count and indexed access but no list, lists over the message as it stands,
// and values copied when they are written. Their null composites are rows of the nil table
// (HL7SegmentNil_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/THL7IN1Gen.h"
#include "hl7/THL7IN2Gen.h"
#include "hl7/THL7IN3Gen.h"
#include "hl7/THL7GT1Gen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The header counts as segment 0 of the messages built here, so the first segment appended to it
// has index 1. It ends with its own carriage return, so further segment text can follow directly.
const char kHeader[] = "MSH|^~\\&|PMS|CLINIC|LAB|PATH|20240301101500||ORM^O01|MSG0002|P|2.4\r";
// A made-up Medicare card number and provider numbers that pass their public checks.
const char kMedicare[] = "2123456701";
const char kProvider[] = "2045311K";
const char kOtherProvider[] = "3115721B";

// The text of a segment from its non-empty fields: Fields("IN1", {{3, "x"}}) is "IN1|||x".
std::string Fields(const std::string& segmentID, const std::map<int, std::string>& fields) {
  // Values go in unescaped, so ~, ^ and & in a value act as the repeat, component and subcomponent
  // separators that kHeader declares. Nothing is added after the last field, so expected texts
  // built here match a segment without trailing bars.
  std::string text = segmentID;
  // The number of the field written last; 0 stands for the segment ID, so field 1 gets one bar.
  int field = 0;
  for (const auto& [number, value] : fields) {
    // One bar is added per step from the previous field, which leaves skipped fields empty: going
    // from 3 to 5 adds two bars. The map iterates in ascending key order, so the difference stays
    // positive as long as field numbers start at 1; a negative number would turn into a huge count
    // in the cast.
    text.append(static_cast<std::size_t>(number - field), '|');
    text += value;
    field = number;
  }
  return text;
}

// The default index suits messages that hold one segment after the header. Messages with more
// segments pass the index explicitly.
std::string SegmentText(const TRef<THL7_Message>& message, std::int32_t index = 1) {
  return message->GetHL7SegmentString(index);
}

// An order's insurance: the policy, its additional information and its certification.
std::string InsuranceMessage() {
  // Several fields carry two repeats with different contents, so that reading the wrong repeat
  // gives a wrong value instead of passing by chance. Fields 10 and 11 hold clearly different
  // composites for the same reason.
  const std::string in1 = Fields("IN1", {{1, "1"},
                                         {2, "MBS^Medicare Benefits Schedule^L"},
                                         {3, "AUSHIC^^^AUSHIC^NII~FUND77^^^FUNDX&1.2.36.1&ISO^NII"},
                                         {4, "Services Australia^L~Fund Health^L^77"},
                                         {5, "PO Box 1001^^CANBERRA^ACT^2601^AUS^M"},
                                         {6, "CLAIMS^OFFICER"},
                                         {7, "^WPN^PH^^61^2^62620000"},
                                         {8, "G100"},
                                         {9, "Clinic Group^L"},
                                         {10, "EMP55^^^CLINIC^EI"},
                                         {11, "Acme Pty Ltd^L^77"},
                                         {12, "20240101"},
                                         {14, "AUTH9^20240115^FUND"},
                                         {16, "SMITH^JANE^^^MS^^L"},
                                         {17, "SEL^Self^HL70063"},
                                         {19, "1 TEST STREET^^SYDNEY^NSW^2000^AUS^H"},
                                         {30, std::string(kProvider) + "^Carter^Ann^^^Dr"},
                                         {36, "POL123"},
                                         {37, "100.00&AUD^UP"},
                                         {42, "E^Employed^HL70066"},
                                         {43, "F"},
                                         {49, std::string(kMedicare) + "^^^AUSHIC^MC"}});
  // IN2-69 and IN2-70 both hold organisations with two repeats. Their names and numbers differ
  // throughout, so an accessor bound to the neighbouring field would be noticed.
  const std::string in2 = Fields("IN2", {{1, "E777^^^ACME^EI"},
                                         {3, "0526111F^Patel^Raj"},
                                         {5, "CLAIM1~CLAIM2"},
                                         {6, "MHC1"},
                                         {9, "SMITH^JOHN^^^SGT"},
                                         {11, "Y^Yes^HL70136"},
                                         {28, "PRI^120.00~SEMI^80.00"},
                                         {32, "A0~A1~A2"},
                                         {47, "NURSE^FT"},
                                         {58, "^WPN^PH^^61^2^90000000"},
                                         {69, "Org One^L^1~Org Two^L^2"},
                                         {70, "Acme Pty Ltd^L^77~Acme Holdings^L^78"},
                                         {71, "2106-3^White~2131-1^Other"},
                                         {72, "01^Self"}});
  // IN3-3, IN3-8 and IN3-25 all hold persons and use different provider numbers, which tells the
  // three fields apart when they are read back.
  const std::string in3 = Fields("IN3", {{1, "1"},
                                         {2, "CERT42^^^FUND^AN"},
                                         {3, std::string(kProvider) + "^Carter"},
                                         {5, "PEN^10"},
                                         {8, std::string(kOtherProvider) + "^Nguyen~4072881H^Ross"},
                                         {11, "DAYS^5"},
                                         {20, "W^3^D~W^7^D"},
                                         {23, "Y"},
                                         {24, "DOC1~DOC2~DOC3"},
                                         {25, "0526111F^Patel"}});
  // The explicit std::string is needed because two character arrays cannot be joined with +. The
  // PID segment takes index 1, which puts IN1 at 2, IN2 at 3 and IN3 at 4; the tests that use this
  // message rely on those positions.
  return std::string(kHeader) + "PID|1||MRN7^^^CLINIC^MR||SMITH^JANE\r" + in1 + "\r" + in2 + "\r" +
         in3 + "\r";
}

TEST(HL7InsuranceSegmentsTest, FixtureIdentifiersPassTheirChecks) {
  // The numbers written into the insurance message are checked first, so a mistyped digit shows up
  // here under its own name.
  EXPECT_TRUE(IsValidMedicareNumber(kMedicare));
  for (const char* number : {kProvider, kOtherProvider, "4072881H", "0526111F"}) {
    EXPECT_TRUE(IsValidProviderNumber(number)) << number;
  }
  // Three bars lead to field 3, then two more lead to field 5, with field 4 left empty. The other
  // expected texts depend on this helper, so its result is compared with a literal here.
  EXPECT_EQ(Fields("IN1", {{3, "x"}, {5, "y"}}), "IN1|||x||y");
}

TEST(HL7InsuranceSegmentsTest, AnOrdersInsuranceReadsByName) {
  auto message = ParsedMessage(InsuranceMessage());
  // The index counts from the header at 0 and must match the order in InsuranceMessage. The
  // assertion that follows stops the test on a null segment, as the later lines dereference it.
  auto in1 = LibrarySegment<IIN1>(message, "IN1", 2);
  ASSERT_TRUE(in1);
  EXPECT_EQ(in1->getSet_ID_IN1(), "1");
  EXPECT_EQ(in1->getInsurance_Plan_ID()->GetText(), "Medicare Benefits Schedule");
  EXPECT_EQ(in1->Insurance_Company_ID_count(), 2);
  EXPECT_EQ(in1->getInsurance_Company_ID(1)->GetAssigningAuthority()->GetUniversalID(), "1.2.36.1");
  EXPECT_EQ(in1->getInsurance_Company_Name(1)->GetIDNumber(), "77");
  EXPECT_EQ(in1->getInsurance_Company_Address(0)->GetCity(), "CANBERRA");
  EXPECT_EQ(in1->getInsurance_Co_Contact_Person(0)->GetGivenName(), "OFFICER");
  EXPECT_EQ(in1->getInsurance_Co_Phone_Number(0)->GetTelecommunicationUseCode(), "WPN");
  EXPECT_EQ(in1->getGroup_Number(), "G100");
  EXPECT_EQ(in1->getGroup_Name(0)->GetOrganisationName(), "Clinic Group");
  // IN1-10 holds an identifier and IN1-11 an organisation, whatever their names say.
  TRef<IHL7CX> employerIdentifier = in1->getInsureds_Group_Emp_Name(0);
  EXPECT_EQ(employerIdentifier->GetIDNumber(), "EMP55");
  EXPECT_EQ(employerIdentifier->GetIdentifierTypeCode(), "EI");
  TRef<IHL7XON> employer = in1->getInsureds_Group_Emp_ID(0);
  EXPECT_EQ(employer->GetOrganisationName(), "Acme Pty Ltd");
  EXPECT_EQ(employer->GetIDNumber(), "77");
  EXPECT_EQ(in1->getPlan_Effective_Date(), "20240101");
  // Components of this field are read by position, counted from 0: AUTH9 is 0, 20240115 is 1 and
  // FUND is 2, which also gives the count of 3 below.
  EXPECT_EQ(in1->getAuthorization_Information()->getcomponent(1), "20240115");
  EXPECT_EQ(in1->getAuthorization_Information()->getcomponentcount(), 3);
  EXPECT_EQ(in1->getName_of_Insured(0)->GetFamilyName(), "SMITH");
  EXPECT_EQ(in1->getInsureds_Relationship_to_Patient()->GetIdentifier(), "SEL");
  EXPECT_EQ(in1->getInsureds_Address(0)->GetPostCode(), "2000");
  EXPECT_EQ(in1->getVerification_By(0)->GetIDNumber(), kProvider);
  EXPECT_EQ(in1->getPolicy_Number(), "POL123");
  // The field text is 100.00&AUD^UP. The price is the first component, itself split by &, so the
  // quantity needs two steps while the price type UP is read directly from the second component.
  EXPECT_EQ(in1->getPolicy_Deductible()->GetPrice()->GetQuantity(), "100.00");
  EXPECT_EQ(in1->getPolicy_Deductible()->GetPriceType(), "UP");
  EXPECT_EQ(in1->getInsureds_Employment_Status()->GetText(), "Employed");
  EXPECT_EQ(in1->getInsureds_Sex(), "F");
  EXPECT_EQ(in1->getInsureds_ID_Number(0)->GetIDNumber(), kMedicare);

  auto in2 = LibrarySegment<IIN2>(message, "IN2", 3);
  ASSERT_TRUE(in2);
  EXPECT_EQ(in2->getInsureds_Employee_ID(0)->GetIDNumber(), "E777");
  EXPECT_EQ(in2->getInsureds_Employer_Name(0)->GetFamilyName(), "Patel");
  EXPECT_EQ(in2->Mail_Claim_Party_count(), 2);
  // A repeating text field returns the string of the asked repeat itself, while the composite
  // fields return a child object whose components are then read.
  EXPECT_EQ(in2->getMail_Claim_Party(1), "CLAIM2");
  EXPECT_EQ(in2->getMiltary_Sponsor_Name(0)->GetPrefix(), "SGT");
  EXPECT_EQ(in2->getDependent_of_Miltary_Recipient()->GetIdentifier(), "Y");
  EXPECT_EQ(in2->Room_Coverage_Type_Amount_count(), 2);
  EXPECT_EQ(in2->getRoom_Coverage_Type_Amount(1)->getcomponent(1), "80.00");
  EXPECT_EQ(in2->Ambulatory_Status_count(), 3);
  EXPECT_EQ(in2->getJob_Code_Class()->GetJobClass(), "FT");
  EXPECT_EQ(in2->getInsurance_Co_Contact_Phone_Number()->GetAreaCode(), "2");
  EXPECT_EQ(in2->getInsured_Organization_Name_And_ID(1)->GetOrganisationName(), "Org Two");
  // Acme Holdings^L^78 is the second repeat of IN2-70. The second repeat of IN2-69 has the number
  // 2, so a mix-up of the two organisation fields would fail here.
  EXPECT_EQ(in2->getInsured_Employer_Organization_Name_And_ID(1)->GetIDNumber(), "78");
  EXPECT_EQ(in2->getRace(1)->GetText(), "Other");
  EXPECT_EQ(in2->getHCFA_Patient_Relationship_to_Insured()->GetText(), "Self");

  auto in3 = LibrarySegment<IIN3>(message, "IN3", 4);
  ASSERT_TRUE(in3);
  EXPECT_EQ(in3->getCertification_Number()->GetIDNumber(), "CERT42");
  EXPECT_EQ(in3->getCertified_By(0)->GetIDNumber(), kProvider);
  EXPECT_EQ(in3->getPenalty()->getcomponent(1), "10");
  EXPECT_EQ(in3->Operator_count(), 2);
  EXPECT_EQ(in3->getOperator(1)->GetFamilyName(), "Ross");
  EXPECT_EQ(in3->getDays()->getcomponent(0), "DAYS");
  EXPECT_EQ(in3->Pre_Certification_Req_Window_count(), 2);
  // The second repeat is W^7^D, so component 1 is 7; the first repeat would have given 3.
  EXPECT_EQ(in3->getPre_Certification_Req_Window(1)->getcomponent(1), "7");
  EXPECT_EQ(in3->getSecond_Opinion_Status(), "Y");
  EXPECT_EQ(in3->Second_Opinion_Documentation_Received_count(), 3);
  // The field holds two components, 0526111F^Patel. The given name would be the third, and a
  // component beyond the end of the text reads as an empty string.
  EXPECT_EQ(in3->getSecond_Opinion_Physician(0)->GetGivenName(), "");
  EXPECT_EQ(in3->getSecond_Opinion_Physician(0)->GetFamilyName(), "Patel");
}

// Each segment's indexed composite: the same object for index 0 and 1, so a reference kept from
// index 0 reads and writes repeat 2 once index 1 was asked for.
TEST(HL7InsuranceSegmentsTest, OneChildServesEveryRepeatOfAField) {
  // The functions take the common base interface so that one table can hold three segment types
  // and two composite types. Each lambda casts back by reference, so a row that names the wrong
  // type throws std::bad_cast instead of yielding null.
  struct Case {
    const char* Name;
    std::string Segment;
    std::function<TRef<IInterface>(IInterface&, std::int32_t)> Item;
    std::function<std::string(IInterface&)> Read;
    std::function<void(IInterface&)> Write;
    std::string Expected;
  };
  // In each row Write sets a component that is empty in both repeats. The expected text shows it
  // in the second repeat alone, which proves that the reference obtained for index 0 has moved.
  const std::vector<Case> cases = {
      {"IN1 Insurance_Company_ID", Fields("IN1", {{1, "1"}, {3, "A1^^^AUSHIC~B2^^^FUNDX"}}),
       [](IInterface& s, std::int32_t i) -> TRef<IInterface> {
         return dynamic_cast<IIN1&>(s).getInsurance_Company_ID(i);
       },
       [](IInterface& i) { return dynamic_cast<IHL7CX&>(i).GetIDNumber(); },
       [](IInterface& i) { dynamic_cast<IHL7CX&>(i).SetIdentifierTypeCode("NII"); },
       "IN1|1||A1^^^AUSHIC~B2^^^FUNDX^NII"},
      {"IN2 Payor_ID", Fields("IN2", {{25, "P1~P2"}, {26, "S1"}}),
       [](IInterface& s, std::int32_t i) -> TRef<IInterface> {
         // The check digit is the second component, so writing 7 turns P2 into P2^7. P1 and the
         // neighbouring IN2-26 must stay as they were.
         return dynamic_cast<IIN2&>(s).getPayor_ID(i);
       },
       [](IInterface& i) { return dynamic_cast<IHL7CX&>(i).GetIDNumber(); },
       [](IInterface& i) { dynamic_cast<IHL7CX&>(i).SetCheckDigit("7"); },
       Fields("IN2", {{25, "P1~P2^7"}, {26, "S1"}})},
      {"IN3 Operator", Fields("IN3", {{1, "1"}, {8, "O1^One~O2^Two"}}),
       [](IInterface& s, std::int32_t i) -> TRef<IInterface> {
         return dynamic_cast<IIN3&>(s).getOperator(i);
       },
       [](IInterface& i) { return dynamic_cast<IHL7XCN&>(i).GetFamilyName(); },
       [](IInterface& i) { dynamic_cast<IHL7XCN&>(i).SetGivenName("Tim"); },
       Fields("IN3", {{1, "1"}, {8, "O1^One~O2^Two^Tim"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = ParsedMessage(kHeader + c.Segment + "\r");
    // The first three characters of the row's text are its segment ID, so each row finds its own
    // segment at index 1, directly after the header.
    auto segment = LibrarySegment<IInterface>(message, c.Segment.substr(0, 3), 1);
    ASSERT_TRUE(segment);
    TRef<IInterface> first = c.Item(*segment, 0);
    // The value is kept as a string because the object cannot be relied on to go on showing repeat
    // 1: the next indexed access redirects it.
    const std::string firstValue = c.Read(*first);
    // The order matters: this access is what moves the shared child to the second repeat. The
    // comparisons and the write below go through the older reference on purpose.
    TRef<IInterface> second = c.Item(*segment, 1);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_NE(c.Read(*first), firstValue) << "the kept reference reads repeat 2";
    c.Write(*first);
    EXPECT_EQ(SegmentText(message), c.Expected);
  }
}

// A repeating text field's access moves the segment to its repeat and back, so the next plain
// access reads or writes the first repeat of its own field (made to repeat here, so that a
// segment left behind would read another value).
TEST(HL7InsuranceSegmentsTest, IndexedTextAccessLeavesTheSegmentAtTheFirstRepeat) {
  // IN2-6 and IN3-23 have repeats that all differ. Were the segment left at index 1 after reading
  // C2, the plain access to IN2-6 would give M2 instead of M1.
  auto message = ParsedMessage(kHeader + Fields("IN2", {{5, "C1~C2"}, {6, "M1~M2"}}) + "\r" +
                               Fields("IN3", {{23, "Y~N~X"}, {24, "D1~D2~D3"}}) + "\r");
  auto in2 = LibrarySegment<IIN2>(message, "IN2", 1);
  auto in3 = LibrarySegment<IIN3>(message, "IN3", 2);
  EXPECT_EQ(in2->getMail_Claim_Party(1), "C2");
  EXPECT_EQ(in2->getMedicare_Health_Ins_Card_Number(), "M1");
  // Index 2 is the third repeat. A segment left there would read X from IN3-23, where the first
  // repeat holds Y.
  EXPECT_EQ(in3->getSecond_Opinion_Documentation_Received(2), "D3");
  EXPECT_EQ(in3->getSecond_Opinion_Status(), "Y");

  // IN2-5 has two repeats, so index 2 lies one past the end and the write adds a third, giving
  // C1~C2~C3.
  in2->setMail_Claim_Party(2, "C3");
  // The plain setter replaces M1 and leaves M2, so the text compared below shows both that the
  // indexed write landed in its repeat and that the segment came back afterwards.
  in2->setMedicare_Health_Ins_Card_Number("M0");
  in3->setSecond_Opinion_Documentation_Received(1, "E2");
  in3->setSecond_Opinion_Status("P");
  EXPECT_EQ(SegmentText(message, 1), Fields("IN2", {{5, "C1~C2~C3"}, {6, "M0~M2"}}));
  EXPECT_EQ(SegmentText(message, 2), Fields("IN3", {{23, "P~N~X"}, {24, "D1~E2~D3"}}));

  // An empty value is not written while the message is not rewritable; the segment still
  // returns to the first repeat.
  message->SetRewritable(false);
  // D3 stays in place, as the expected text shows. Although nothing is written, the call has still
  // moved to index 2, so the way back must not depend on a write taking place.
  in3->setSecond_Opinion_Documentation_Received(2, "");
  // A value that is not empty is still written in this state: P becomes Q in the first repeat,
  // while N and X remain.
  in3->setSecond_Opinion_Status("Q");
  EXPECT_EQ(SegmentText(message, 2), Fields("IN3", {{23, "Q~N~X"}, {24, "D1~E2~D3"}}));
}

// Indexes go to the message unchecked: -1 addresses the first repeat and lower ones are refused
// by the message. The refused access still returns the segment to the first repeat, so the plain
// accesses that follow are not refused too.
TEST(HL7InsuranceSegmentsTest, ARefusedIndexLeavesTheSegmentAtTheFirstRepeat) {
  auto message = ParsedMessage(kHeader + Fields("IN2", {{5, "C1~C2"}, {6, "M1~M2"}}) + "\r" +
                               Fields("IN3", {{23, "Y~N"}, {24, "D1~D2"}}) + "\r");
  auto in2 = LibrarySegment<IIN2>(message, "IN2", 1);
  auto in3 = LibrarySegment<IIN3>(message, "IN3", 2);
  // -1 is accepted and reads the same text as index 0, so the refused cases below start at -2.
  EXPECT_EQ(in2->getMail_Claim_Party(-1), "C1");
  const char* const refused = "Negative value supplied to THL7_Message.SetHL7RepeatNo";
  // The exception leaves the getter part way through, so the return to the first repeat has to
  // happen on that path as well. The plain read that follows would otherwise be refused or give a
  // value other than M1.
  ExpectRaisesPrefix<EAssertionFailed>([&] { in2->getMail_Claim_Party(-3); }, refused);
  EXPECT_EQ(in2->getMedicare_Health_Ins_Card_Number(), "M1");
  // The setter is checked apart from the getter, and it is followed by a plain write. M0 must
  // arrive in the first repeat of IN2-6, next to an untouched M2.
  ExpectRaisesPrefix<EAssertionFailed>([&] { in2->setMail_Claim_Party(-2, "C0"); }, refused);
  in2->setMedicare_Health_Ins_Card_Number("M0");
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { in3->setSecond_Opinion_Documentation_Received(-2, "D0"); }, refused);
  EXPECT_EQ(in3->getSecond_Opinion_Status(), "Y");
  // Neither C0 nor D0 appears: a refused write leaves the repeats as they were and adds none.
  EXPECT_EQ(SegmentText(message, 1), Fields("IN2", {{5, "C1~C2"}, {6, "M0~M2"}}));
  EXPECT_EQ(SegmentText(message, 2), Fields("IN3", {{23, "Y~N"}, {24, "D1~D2"}}));
}

// The repeating fields without a list: the interface has their count and indexed access, the
// class their delete and swap; nothing else is named after them.
template <class T>
concept HasInsuranceCompanyNameList = requires(T t) {
  // A requires expression asks whether the call would compile and yields false when the member
  // does not exist. It needs the template parameter: naming a missing member of a concrete type
  // directly would stop compilation.
  t.Insurance_Company_Name_List();
};
template <class T>
concept HasGroupNameList = requires(T t) {
  t.Group_Name_List();
};
template <class T>
concept HasInsuredsGroupEmpIDList = requires(T t) {
  // This one concerns IN1-11. The similarly named Insureds_Group_Emp_Name, which is IN1-10, does
  // have a list, and a row of the list test below uses it.
  t.Insureds_Group_Emp_ID_List();
};
template <class T>
concept HasGetPrefixedList = requires(T t) {
  // The list of this field is checked under a Get prefix, which these insurance segments do not
  // use. The NK1 segment names its lists with that prefix, so the two styles are easily confused.
  t.GetInsurance_Company_ID_List();
};
template <class T>
concept HasRoomCoverageList = requires(T t) {
  t.Room_Coverage_Type_Amount_List();
};
template <class T>
concept HasPolicyTypeAmountList = requires(T t) {
  t.Policy_Type_Amount_List();
};
template <class T>
concept HasInsuredOrganizationList = requires(T t) {
  t.Insured_Organization_Name_And_ID_List();
};
template <class T>
concept HasInsuredEmployerOrganizationList = requires(T t) {
  t.Insured_Employer_Organization_Name_And_ID_List();
};
template <class T>
concept HasPreCertificationList = requires(T t) {
  t.Pre_Certification_Req_Window_List();
};
// These hold at compile time: adding one of the lists breaks the build of this test and not a
// single test case.
static_assert(!HasInsuranceCompanyNameList<THL7IN1> && !HasGroupNameList<THL7IN1> &&
              !HasInsuredsGroupEmpIDList<THL7IN1> && !HasGetPrefixedList<THL7IN1>);
static_assert(!HasRoomCoverageList<THL7IN2> && !HasPolicyTypeAmountList<THL7IN2> &&
              !HasInsuredOrganizationList<THL7IN2> && !HasInsuredEmployerOrganizationList<THL7IN2>);
static_assert(!HasPreCertificationList<THL7IN3>);

TEST(HL7InsuranceSegmentsTest, FieldsWithoutAListHaveCountIndexDeleteAndSwap) {
  auto message = ParsedMessage(kHeader + Fields("IN1", {{9, "G1^L~G2^L~G3^L"}}) + "\r" +
                               Fields("IN2", {{28, "PRI^120~SEMI^80"}, {70, "E1^L~E2^L"}}) + "\r" +
                               Fields("IN3", {{20, "W^3^D"}}) + "\r");
  auto in1 = LibrarySegment<IIN1>(message, "IN1", 1);
  auto in2 = LibrarySegment<IIN2>(message, "IN2", 2);
  auto in3 = LibrarySegment<IIN3>(message, "IN3", 3);
  // Delete and swap are called on the class, so the interface pointer is cast to it. The raw
  // pointers refer to the objects held by in1, in2 and in3 and must not outlive them. The casts
  // give null for another class, hence the assertion below.
  auto* in1Class = dynamic_cast<THL7IN1*>(in1.get());
  auto* in2Class = dynamic_cast<THL7IN2*>(in2.get());
  auto* in3Class = dynamic_cast<THL7IN3*>(in3.get());
  ASSERT_TRUE(in1Class && in2Class && in3Class);

  EXPECT_EQ(in1->Group_Name_count(), 3);
  // The two steps depend on their order: swapping 0 and 2 gives G3, G2, G1, and deleting index 1
  // then removes G2. Deleting first would leave two repeats and no index 2 to swap.
  in1Class->Swap_Group_Name(0, 2);
  in1Class->Delete_Group_Name(1);
  EXPECT_EQ(in1->getGroup_Name(0)->GetOrganisationName(), "G3");
  EXPECT_EQ(SegmentText(message, 1), Fields("IN1", {{9, "G3^L~G1^L"}}));

  // The field has two repeats, so writing through index 2 creates the third, with ICU as its first
  // component. The swap then exchanges the first two and leaves the new one at the end.
  in2->getRoom_Coverage_Type_Amount(2)->setcomponent(0, "ICU");
  in2Class->Swap_Room_Coverage_Type_Amount(0, 1);
  // E2 moves up to index 0, and the count falls from 2 to 1. Room coverage, changed just before,
  // must not be affected by a delete in another field.
  in2Class->Delete_Insured_Employer_Organization_Name_And_ID(0);
  EXPECT_EQ(in2->Room_Coverage_Type_Amount_count(), 3);
  EXPECT_EQ(in2->Insured_Employer_Organization_Name_And_ID_count(), 1);
  EXPECT_EQ(SegmentText(message, 2), Fields("IN2", {{28, "SEMI^80~PRI^120~ICU"}, {70, "E2^L"}}));

  // Index 1 does not exist yet. Writing component 1 creates the repeat with an empty component 0,
  // giving W^3^D~^5, and the delete below leaves ^5.
  in3->getPre_Certification_Req_Window(1)->setcomponent(1, "5");
  in3Class->Delete_Pre_Certification_Req_Window(0);
  EXPECT_EQ(in3->Pre_Certification_Req_Window_count(), 1);
  EXPECT_EQ(SegmentText(message, 3), Fields("IN3", {{20, "^5"}}));
}

// List changes: every list is made anew over the message as it stands and works on its own
// field; an item set through a text list is what the indexed setter writes.
TEST(HL7InsuranceSegmentsTest, ListsWorkOnTheirFieldAsItStands) {
  // A change that should keep to its own field is shown by the neighbouring field in several rows,
  // which must come out as it went in.
  struct Case {
    const char* Name;
    std::string Segment;
    std::function<void(IInterface&)> Change;
    std::string Expected;
  };
  // The first two rows share their start and their expected text on purpose: setting item 1
  // through the list and calling the indexed setter must write the same thing.
  const std::vector<Case> cases = {
      {"IN2 Ambulatory_Status list, set item", Fields("IN2", {{32, "A0~A1"}, {33, "AUS"}}),
       [](IInterface& s) { dynamic_cast<IIN2&>(s).Ambulatory_Status_List()->SetItem(1, "B1"); },
       Fields("IN2", {{32, "A0~B1"}, {33, "AUS"}})},
      {"IN2 Ambulatory_Status indexed setter", Fields("IN2", {{32, "A0~A1"}, {33, "AUS"}}),
       [](IInterface& s) { dynamic_cast<IIN2&>(s).setAmbulatory_Status(1, "B1"); },
       Fields("IN2", {{32, "A0~B1"}, {33, "AUS"}})},
      {"IN2 Ambulatory_Status list, append", Fields("IN2", {{32, "A0"}}),
       [](IInterface& s) {
         TRef<IHL7StringList> list = dynamic_cast<IIN2&>(s).Ambulatory_Status_List();
         // With one repeat present the count is 1, which is the index just past the end, so
         // setting that item appends A1 after A0.
         list->SetItem(list->GetCount(), "A1");
       },
       Fields("IN2", {{32, "A0~A1"}})},
      {"IN1 Insureds_ID_Number list, delete", Fields("IN1", {{49, "M1^^^AUSHIC^MC~D2^^^DVA^DVA"}}),
       [](IInterface& s) { dynamic_cast<IIN1&>(s).Insureds_ID_Number_List()->Delete(0); },
       Fields("IN1", {{49, "D2^^^DVA^DVA"}})},
      {"IN1 Insureds_Group_Emp_Name list, item", Fields("IN1", {{10, "E1^^^A~E2^^^B"}, {11, "X"}}),
       [](IInterface& s) {
         // This row reads and changes nothing, so its expected text equals its start. E2 comes
         // from IN1-10; the X in IN1-11 would show up if the list worked on the wrong field.
         EXPECT_EQ(dynamic_cast<IIN1&>(s).Insureds_Group_Emp_Name_List()->GetItem(1)->GetIDNumber(),
                   "E2");
       },
       Fields("IN1", {{10, "E1^^^A~E2^^^B"}, {11, "X"}})},
      {"IN2 Race list, swap", Fields("IN2", {{71, "R1^One~R2^Two~R3^Three"}, {72, "01"}}),
       [](IInterface& s) { dynamic_cast<IIN2&>(s).Race_List()->Swap(0, 2); },
       Fields("IN2", {{71, "R3^Three~R2^Two~R1^One"}, {72, "01"}})},
      {"IN2 Non_Covered_Insurance_Code list, delete", Fields("IN2", {{24, "N1~N2~N3"}}),
       [](IInterface& s) { dynamic_cast<IIN2&>(s).Non_Covered_Insurance_Code_List()->Delete(1); },
       Fields("IN2", {{24, "N1~N3"}})},
      {"IN2 Marital_Status list, add", Fields("IN2", {{43, "M^Married"}}),
       [](IInterface& s) {
         auto single = MakeRef<TDefaultCE>();
         single->SetIdentifier("S");
         single->SetText("Single");
         // Add returns the index of the new repeat, counted from 0: one status is already there,
         // so the second gets 1. The object passed in is a free-standing one that belongs to no
         // message.
         EXPECT_EQ(dynamic_cast<IIN2&>(s).Marital_Status_List()->Add(single), 1);
       },
       Fields("IN2", {{43, "M^Married~S^Single"}})},
      {"IN3 Operator list, delete", Fields("IN3", {{8, "O1^One~O2^Two"}, {9, "20240101"}}),
       [](IInterface& s) { dynamic_cast<IIN3&>(s).Operator_List()->Delete(0); },
       Fields("IN3", {{8, "O2^Two"}, {9, "20240101"}})},
      {"IN3 Second_Opinion_Documentation_Received list, swap", Fields("IN3", {{24, "D1~D2"}}),
       [](IInterface& s) {
         dynamic_cast<IIN3&>(s).Second_Opinion_Documentation_Received_List()->Swap(0, 1);
       },
       Fields("IN3", {{24, "D2~D1"}})},
      {"IN3 Certification_Agency_Phone_Number list, delete invalid",
       Fields("IN3", {{19, "^WPN^PH^^61^2^62620000~0262620000^WPN"}}),
       [](IInterface& s) {
         // The first repeat, with its number in the seventh component, is kept. The second, which
         // has the number in its first component, is removed together with its separator.
         dynamic_cast<IIN3&>(s).Certification_Agency_Phone_Number_List()->Delete_Invalid_Items();
       },
       Fields("IN3", {{19, "^WPN^PH^^61^2^62620000"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = ParsedMessage(kHeader + c.Segment + "\r");
    auto segment = LibrarySegment<IInterface>(message, c.Segment.substr(0, 3), 1);
    ASSERT_TRUE(segment);
    c.Change(*segment);
    EXPECT_EQ(SegmentText(message), c.Expected);
  }

  // Two lists of one field see each other's changes at once.
  auto message = ParsedMessage(kHeader + Fields("IN1", {{30, "V1^One~V2^Two"}}) + "\r");
  auto in1 = LibrarySegment<IIN1>(message, "IN1", 1);
  TRef<IHL7XCNList> first = in1->Verification_By_List();
  TRef<IHL7XCNList> second = in1->Verification_By_List();
  // The lists are separate objects, so the agreement checked below must come from the message they
  // both read and not from a shared list.
  EXPECT_NE(first.get(), second.get());
  first->Delete(0);
  // The second list was made before the delete and still counts one repeat, and its item 0 is now
  // V2^One's successor in the field, the person named Two.
  EXPECT_EQ(second->GetCount(), 1);
  EXPECT_EQ(second->GetItem(0)->GetFamilyName(), "Two");
}

// A written value is copied into the field as it is at that moment; the object given is not
// kept. Repeats beyond the count are created.
TEST(HL7InsuranceSegmentsTest, WritingACompositeCopiesItsComponentsAtThatMoment) {
  // Source and target are separate messages, so nothing that appears in the target can come from
  // reading its own fields.
  auto source = ParsedMessage(InsuranceMessage());
  auto from1 = LibrarySegment<IIN1>(source, "IN1", 2);
  auto from2 = LibrarySegment<IIN2>(source, "IN2", 3);
  auto message = ParsedMessage(kHeader + Fields("IN1", {{1, "2"}, {11, "Old^L"}}) + "\r" +
                               Fields("IN2", {{2, "SSN"}}) + "\r");
  auto in1 = LibrarySegment<IIN1>(message, "IN1", 1);
  auto in2 = LibrarySegment<IIN2>(message, "IN2", 2);

  // This is the live child of the source field, not a detached value, and it is kept so that it
  // can be changed after the write.
  TRef<IHL7XON> employer = from1->getInsureds_Group_Emp_ID(0);
  // The target field holds one repeat, Old^L. Writing index 2 therefore creates an empty repeat 1
  // in between, which is the double ~ in the expected text.
  in1->setInsureds_Group_Emp_ID(2, employer);
  in1->setAuthorization_Information(from1->getAuthorization_Information());
  auto plan = MakeRef<TDefaultCE>();
  plan->SetIdentifier("PHI");
  plan->SetText("Private health insurance");
  in1->setInsurance_Plan_ID(plan);
  // This change and the next must come after the setters. A field that kept the object, or read it
  // later, would show the new texts in the comparison below.
  plan->SetText("changed later");
  employer->SetOrganisationName("Changed in the source");
  in2->setJob_Code_Class(from2->getJob_Code_Class());
  // The source is the second repeat of IN2-28, SEMI^80.00, and the target is index 1 of the empty
  // IN2-29. The copy keeps the target's index, so the field starts with an empty repeat:
  // ~SEMI^80.00.
  in2->setPolicy_Type_Amount(1, from2->getRoom_Coverage_Type_Amount(1));

  EXPECT_EQ(in1->Insureds_Group_Emp_ID_count(), 3);
  EXPECT_EQ(SegmentText(message, 1), Fields("IN1", {{1, "2"},
                                                    {2, "PHI^Private health insurance"},
                                                    {11, "Old^L~~Acme Pty Ltd^L^77"},
                                                    {14, "AUTH9^20240115^FUND"}}));
  EXPECT_EQ(SegmentText(message, 2),
            Fields("IN2", {{2, "SSN"}, {29, "~SEMI^80.00"}, {47, "NURSE^FT"}}));
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// The guarantor of an order: registered by name, read and written by field, copied field by field.
TEST(HL7InsuranceSegmentsTest, TheGuarantorReadsWritesAndCopiesByName) {
  // Fields with one, two and three repeats stand side by side, so the copy at the end shows
  // whether each count is carried over and not just the first repeat.
  const std::string gt1 = Fields("GT1", {{1, "1"},
                                         {2, "G77^^^CLINIC^AN~G78^^^CLINIC^AN"},
                                         {3, "SMITH^JOHN~SMYTHE^JON"},
                                         {5, "1 TEST STREET^^SYDNEY^NSW^2000"},
                                         {6, "^PRN^PH^^61^2^99990000"},
                                         {8, "19600101"},
                                         {11, "FTH^Father^HL70063"},
                                         {21, "Acme Pty Ltd^L^77~Other Co^L^78"},
                                         {27, "50000.00&AUD^AN"},
                                         {34, "A0~A1~A2"},
                                         {35, "AUS^Australia~NZL^New Zealand"},
                                         {44, "N^Not Hispanic"},
                                         {46, "^WPN^PH^^61^2^1~^WPN^PH^^61^2^2"},
                                         {51, "Acme Pty Ltd^L^77"},
                                         {55, "2106-3^White^HL70005"}});
  auto message = ParsedMessage(std::string(kHeader) + "PID|1||MRN7\r" + gt1 + "\r");
  // The PID segment sits at index 1, which puts the guarantor at 2; the target message further
  // down has no PID, so there it is at 1.
  auto guarantor = LibrarySegment<IGT1>(message, "GT1", 2);
  ASSERT_TRUE(guarantor);
  EXPECT_EQ(guarantor->getSet_ID_GT1(), "1");
  EXPECT_EQ(guarantor->Guarantor_Number_count(), 2);
  EXPECT_EQ(guarantor->getGuarantor_Number(1)->GetIDNumber(), "G78");
  EXPECT_EQ(guarantor->Guarantor_Name_List()->GetCount(), 2);
  EXPECT_EQ(guarantor->getGuarantor_Address(0)->GetPostCode(), "2000");
  EXPECT_EQ(guarantor->getGuarantor_Ph_Num_Home(0)->GetAreaCode(), "2");
  EXPECT_EQ(guarantor->getGuarantor_Date_Time_of_Birth(), "19600101");
  EXPECT_EQ(guarantor->getGuarantor_Relationship()->GetText(), "Father");
  EXPECT_EQ(guarantor->Guarantor_Organization_Name_count(), 2);
  EXPECT_EQ(guarantor->getGuarantor_Organization_Name(1)->GetOrganisationName(), "Other Co");
  EXPECT_EQ(guarantor->getGuarantor_Household_Annual_Income()->GetPriceType(), "AN");
  EXPECT_EQ(guarantor->Ambulatory_Status_List()->GetCount(), 3);
  EXPECT_EQ(guarantor->getCitizenship(1)->GetIdentifier(), "NZL");
  EXPECT_EQ(guarantor->getEthnic_Group()->GetIdentifier(), "N");
  EXPECT_EQ(guarantor->Contact_Persons_Telephone_Number_count(), 2);
  EXPECT_EQ(guarantor->getGuarantor_Employers_Organization_Name(0)->GetIDNumber(), "77");
  EXPECT_EQ(guarantor->getGuarantor_Race()->GetText(), "White");

  guarantor->setGuarantor_SSN("123-45-6789");
  guarantor->setJob_Title("Engineer");
  EXPECT_EQ(guarantor->getJob_Title(), "Engineer");
  // The bars on both sides show that the value fills a whole field. The closing bar is there
  // because later fields, up to GT1-55, are filled.
  EXPECT_NE(SegmentText(message, 2).find("|123-45-6789|"), std::string::npos);

  // The copy routine carries every field into an empty guarantor of another message.
  auto target = ParsedMessage(std::string(kHeader) + "GT1|\r");
  auto copy = LibrarySegment<IGT1>(target, "GT1", 1);
  ASSERT_TRUE(copy);
  // The source comes first and the target second. The two values set above are part of the source
  // by now, so the copy must include fields written after parsing as well as parsed ones.
  AssignGT1(guarantor, copy);
  // Comparing the whole text covers each filled field with its repeats and components, and it
  // would also reveal extra separators added by copying empty fields.
  EXPECT_EQ(SegmentText(target, 1), SegmentText(message, 2));
}

}  // namespace
}  // namespace halyard
