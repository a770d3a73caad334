// Next of kin (NK1) and disability (DB1) segments: the text repeats that move the segment and
// leave it at repeat 1, writes past the last repeat, the organisation names that have no list,
// the shared child of a repeating composite field and DB1's adder.
#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7Fakes.h"
#include "hl7/HL7SegmentFixtures.h"
#include "hl7/THL7DB1Gen.h"
#include "hl7/THL7NK1Gen.h"

namespace halyard {
namespace {

TEST(HL7KinSegmentsTest, IndexedTextReadsMoveTheSegmentOnlyForThatCall) {
  // NK1-15 repeats only so that a segment left at repeat 2 would read "M".
  auto message = MessageWithSegments("NK1|1||||||||||||||F~M||A~B");
  auto nk1 = LibrarySegment<INK1>(message, "NK1", 1);
  EXPECT_EQ(nk1->getLiving_Dependency(1), "B");
  EXPECT_EQ(nk1->getSex(), "F");
  EXPECT_EQ(nk1->GetLiving_Dependency_List()->GetItem(1), "B");
  EXPECT_EQ(nk1->getSex(), "F");
  EXPECT_EQ(nk1->Living_Dependency_count(), 2);
  EXPECT_EQ(nk1->getLiving_Dependency(0), "A");
  EXPECT_EQ(nk1->getLiving_Dependency(2), "") << "past the last repeat reads empty";
}

TEST(HL7KinSegmentsTest, WritingPastTheLastRepeatAddsTheMissingOnes) {
  struct Case {
    const char* Name;
    std::function<void(INK1&)> Write;
  };
  const Case cases[] = {
      {"setter", [](INK1& n) { n.setCitizenship(2, "AUS"); }},
      {"list item", [](INK1& n) { n.GetCitizenship_List()->SetItem(2, "AUS"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = MessageWithSegments("NK1|1||||||||||||||||||NZL|X");
    auto nk1 = LibrarySegment<INK1>(message, "NK1", 1);
    c.Write(*nk1);
    EXPECT_EQ(nk1->Citizenship_count(), 3);
    EXPECT_EQ(message->GetHL7SegmentString(1), "NK1|1||||||||||||||||||NZL~~AUS|X");
  }
}

// The organisation names have a count, indexed access, delete and swap, but no list.
template <class T>
concept HasOrganizationNameList = requires(T& segment) {
  segment.GetOrganization_Name_List();
};
static_assert(!HasOrganizationNameList<INK1>);
static_assert(!HasOrganizationNameList<THL7NK1>);
template <class T>
concept HasNameList = requires(T& segment) {
  segment.GetName_List();
};
static_assert(HasNameList<INK1>);

TEST(HL7KinSegmentsTest, OrganizationNamesCountDeleteAndSwapWithoutAList) {
  auto message =
      MessageWithSegments("NK1|1||||||||||||North Clinic^L^77~South Clinic^L^78~West^L^79|M");
  auto nk1 = LibrarySegment<THL7NK1>(message, "NK1", 1);
  EXPECT_EQ(nk1->Organization_Name_count(), 3);
  EXPECT_EQ(nk1->getOrganization_Name(1)->GetIDNumber(), "78");
  nk1->Swap_Organization_Name(0, 2);
  nk1->Delete_Organization_Name(1);
  EXPECT_EQ(nk1->Organization_Name_count(), 2);
  EXPECT_EQ(message->GetHL7SegmentString(1), "NK1|1||||||||||||West^L^79~North Clinic^L^77|M");
  EXPECT_EQ(nk1->getMarital_Status(), "M");
}

TEST(HL7KinSegmentsTest, OneChildServesEveryRepeatOfANameField) {
  auto message = MessageWithSegments("NK1|1|CITIZEN^JANE~CITIZEN^JOHN|SPO^Spouse^HL70063");
  auto nk1 = LibrarySegment<INK1>(message, "NK1", 1);
  TRef<IHL7XPN> first = nk1->getName(0);
  EXPECT_EQ(first->GetGivenName(), "JANE");
  TRef<IHL7XPN> second = nk1->getName(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetGivenName(), "JOHN") << "the first reference now reads repeat 2";
  first->SetMiddleName("PAUL");
  EXPECT_EQ(nk1->getRelationship()->GetText(), "Spouse");

  // A value from elsewhere is copied in; the given object is not kept.
  auto given = MakeRef<TDefaultXPN>();
  given->SetFamilyName("SMITH");
  given->SetGivenName("ANNE");
  nk1->GetName_List()->Swap(0, 1);
  nk1->setName(2, given);
  given->SetGivenName("changed later");
  EXPECT_EQ(nk1->Name_count(), 3);
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "NK1|1|CITIZEN^JOHN^PAUL~CITIZEN^JANE~SMITH^ANNE|SPO^Spouse^HL70063");
}

TEST(HL7KinSegmentsTest, AddDisabledPersonIdentifierAppendsAfterTheLastRepeat) {
  struct Case {
    const char* Segment;
    const char* Expected;
  };
  const Case cases[] = {
      {"DB1|1|PT||Y", "DB1|1|PT|NEW^^^HOSP^MR|Y"},
      {"DB1|1|PT|A1^^^HOSP^MR~A2^^^HOSP^MR|Y",
       "DB1|1|PT|A1^^^HOSP^MR~A2^^^HOSP^MR~NEW^^^HOSP^MR|Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto message = MessageWithSegments(c.Segment);
    auto db1 = LibrarySegment<IDB1>(message, "DB1", 1);
    db1->AddDisabled_Person_Identifier(
        NewCX("NEW", "MR", MakeRef<TDefaultHD>("HOSP", "", ""), TRef<IHL7HD>()));
    EXPECT_EQ(message->GetHL7SegmentString(1), c.Expected);
    EXPECT_EQ(db1->GetDisabled_Indicator(), "Y");
  }
}

}  // namespace
}  // namespace halyard
