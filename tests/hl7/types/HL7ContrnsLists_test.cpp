// The value lists: growth on every fetch, copies in and out, the validity sweep and the text
// round trip of the provider list.
#include "hl7/types/HL7ContrnsLists.h"

#include <gtest/gtest.h>

#include "hl7/HL7RegistrarFake.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/IPRDGen.h"
#include "hl7/RegisterHL7.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class HL7ContrnsListsTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

TRef<IHL7XCN> Person(const std::string& id, const std::string& family) {
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  return xcn;
}

TEST_F(HL7ContrnsListsTest, FetchingPastTheEndGrowsTheList) {
  auto list = MakeRef<TDefaultXCNList>("");
  EXPECT_EQ(list->GetCount(), 0);
  TRef<IHL7XCN> third = list->GetItem(2);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->GetFamilyName(), "");
  EXPECT_EQ(list->GetCount(), 3);

  // The entry itself: a write through it changes the list.
  third->SetFamilyName("Jones");
  EXPECT_EQ(list->GetItem(2)->GetFamilyName(), "Jones");

  auto two = MakeRef<TDefaultXCNList>("1^One~2^Two");
  two->SetXCN(5, Person("6", "Six"));
  EXPECT_EQ(two->GetCount(), 6);
  EXPECT_EQ(two->GetasText(), "1^One~2^Two~~~~6^Six");
  EXPECT_EQ(two->GetItem(3)->GetIDNumber(), "");
}

TEST_F(HL7ContrnsListsTest, AddKeepsACopy) {
  auto list = MakeRef<TDefaultXCNList>();
  TRef<IHL7XCN> person = Person("1", "One");
  EXPECT_EQ(list->Add(person), 0);
  person->SetFamilyName("Changed");
  EXPECT_EQ(list->GetItem(0)->GetFamilyName(), "One");
  EXPECT_NE(list->GetItem(0).get(), person.get());
}

TEST_F(HL7ContrnsListsTest, DeleteInvalidItemsKeepsEntriesWithContentInOrder) {
  auto list = MakeRef<TDefaultXCNList>();
  list->Add(Person("123", ""));
  list->Add(Person("", ""));
  list->Add(Person("", "Family"));
  list->Add(Person("", ""));
  list->Delete_Invalid_Items();
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetItem(0)->GetIDNumber(), "123");
  EXPECT_EQ(list->GetItem(1)->GetFamilyName(), "Family");
}

TEST_F(HL7ContrnsListsTest, TextRoundTripKeepsRepeatsInOrder) {
  auto list = MakeRef<TDefaultXCNList>("1^Smith^John~2^Brown^Anne^^^Dr");
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetasText(), "1^Smith^John~2^Brown^Anne^^^Dr");
  EXPECT_LT(list->CompareWith(1, 0, 0), 0);
  list->Swap(0, 1);
  EXPECT_EQ(list->GetasText(), "2^Brown^Anne^^^Dr~1^Smith^John");
  list->SetasText("9^Nine");
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetasText(), "9^Nine");
  list->SetasText("");
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetasText(), "");
}

TEST_F(HL7ContrnsListsTest, IndexAndInterfaceErrors) {
  auto list = MakeRef<TDefaultXCNList>("1^One");
  ExpectRaises<EListError>([&] { list->Delete(1); }, "List index out of bounds (1)");
  ExpectRaises<EListError>([&] { list->Swap(0, -1); }, "List index out of bounds (-1)");
  ExpectRaises<EListError>([&] { list->GetItem(-1); }, "List index out of bounds (-1)");
  ExpectRaises<EInvalidCast>([&] { list->SetListItem(0, MakeRef<TDefaultCE>()); },
                             "Interface not supported");
  EXPECT_EQ(list->GetasText(), "1^One");
  list->SetListItem(0, Person("2", "Two"));
  EXPECT_EQ(list->GetasText(), "2^Two");
}

TEST_F(HL7ContrnsListsTest, PRDListHoldsSegmentsOfNoMessage) {
  auto list = MakeRef<TPRDList>();
  TRef<IPRD> first = list->Add();
  TRef<IPRD> second = list->Add();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(list->Getcount(), 2);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(Supports<IHL7Segment>(first)->HL7Message().get(),
            Supports<IHL7Segment>(second)->HL7Message().get());

  // Filled in place, each in its own message.
  first->getProvider_Name(0)->SetFamilyName("Smith");
  second->getProvider_Name(0)->SetFamilyName("Brown");
  EXPECT_EQ(list->GetItem(0)->getProvider_Name(0)->GetFamilyName(), "Smith");
  EXPECT_EQ(Supports<IHL7Segment>(list->GetItem(1))->GetSegmentString(), "PRD||Brown");

  list->Delete(0);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(first->getProvider_Name(0)->GetFamilyName(), "Smith");  // still held here
  ExpectRaises<EListError>([&] { list->GetItem(1); }, "List index out of bounds (1)");
  ExpectRaises<EListError>([&] { list->Delete(-1); }, "List index out of bounds (-1)");
  list->Clear();
  EXPECT_EQ(list->Getcount(), 0);
  EXPECT_EQ(second->getProvider_Name(0)->GetFamilyName(), "Brown");
}

}  // namespace
}  // namespace halyard
