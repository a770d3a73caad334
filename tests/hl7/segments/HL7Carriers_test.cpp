// The carrier segments: a bare value's repeats in field 1, read and written through the one
// child object, counted, deleted, swapped and copied between carriers.
#include <gtest/gtest.h>

#include "hl7/HL7TestSegments.h"
#include "core/Exception.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "hl7/segments/HL7HDMessageObjects.h"
#include "hl7/segments/HL7XCNMessageObjects.h"
#include "hl7/segments/HL7XPNMessageObjects.h"
#include "hl7/segments/HL7Z10MessageObjects.h"
#include "hl7/segments/HL7ZEDMessageObjects.h"
#include "hl7/RegisterHL7.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The carrier of `segmentID` made by the class registry over segment 1 of a message holding
// `field1` in its field 1.
template <class I>
TRef<I> Carrier(const std::string& segmentID, const std::string& field1) {
  RegisterHL7();
  auto message = ParsedMessage("MSH|^~\\&|A\r" + segmentID + "|" + field1 + "\r");
  TRef<THL7MessageSegment> segment =
      CreateHL7Segment("THL7" + segmentID, TRef<IHL7Message>(message));
  segment->SetSegmentIndex(1);
  return Supports<I>(segment);
}

TEST(HL7CarriersTest, EachCarrierIsMadeByNameAndCountsItsRepeats) {
  struct Case {
    const char* Segment;
    const char* Field;
    std::function<std::int32_t(IInterface&)> Count;
    std::int32_t Expected;
  };
  const Case cases[] = {
      {"ZZ8", "a^^image~b^^text~c", [](IInterface& s) {
         return dynamic_cast<IZZ8&>(s).Reference_Pointer_count(); }, 3},
      {"Z10", ">^5~<^2", [](IInterface& s) { return dynamic_cast<IZ10&>(s).SN_count(); }, 2},
      {"ZED", "^AP^PDF^Base64^QUJD", [](IInterface& s) {
         return dynamic_cast<IZED&>(s).ED_count(); }, 1},
      {"Z10", "", [](IInterface& s) { return dynamic_cast<IZ10&>(s).SN_count(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Segment) + "|" + c.Field);
    auto carrier = Carrier<IInterface>(c.Segment, c.Field);
    ASSERT_TRUE(carrier);
    EXPECT_EQ(c.Count(*carrier), c.Expected);
  }
}

TEST(HL7CarriersTest, TheItemIsTheOneChildMovedToEachRepeat) {
  auto carrier = Carrier<IZ10>("Z10", ">^5~<^2");
  TRef<IHL7SN> first = carrier->getSN(0);
  EXPECT_EQ(first->GetComparator(), ">");
  TRef<IHL7SN> second = carrier->getSN(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetComparator(), "<");  // the same object, now on the second repeat

  // Writing past the last repeat adds one; the given value is copied, not kept.
  auto source = Carrier<IZ10>("Z10", "=^9^:^10");
  carrier->setSN(2, source->getSN(0));
  EXPECT_EQ(carrier->SN_count(), 3);
  EXPECT_EQ(carrier->getSN(2)->GetNum2(), "10");
  source->getSN(0)->SetNum1("1");
  EXPECT_EQ(carrier->getSN(2)->GetNum1(), "9");

  auto* segment = dynamic_cast<THL7Z10*>(carrier.get());
  ASSERT_NE(segment, nullptr);
  segment->Swap_SN(0, 2);
  EXPECT_EQ(carrier->getSN(0)->GetComparator(), "=");
  segment->Delete_SN(0);
  EXPECT_EQ(carrier->SN_count(), 2);
  EXPECT_EQ(carrier->getSN(0)->GetComparator(), "<");
}

TEST(HL7CarriersTest, AssignCopiesItemByItemAndKeepsFurtherRepeats) {
  auto target = Carrier<IZED>("ZED", "^AP^PDF^Base64^QUJD~^TEXT^^A^two~^TEXT^^A^three");
  auto source = Carrier<IZED>("ZED", "^IM^JPEG^Base64^/9j/");
  dynamic_cast<IHL7Assign&>(*target).HL7Assign(TRef<IInterface>(source), false,
                                                THL7Version::hl7v2_3_1);
  EXPECT_EQ(target->ED_count(), 3);
  EXPECT_EQ(target->GetED(0)->GetMainTypeData(), "IM");
  EXPECT_EQ(target->GetED(0)->GetData(), "/9j/");
  EXPECT_EQ(target->GetED(1)->GetData(), "two");
  EXPECT_EQ(target->GetED(2)->GetData(), "three");

  // From itself: nothing is lost.
  dynamic_cast<IHL7Assign&>(*target).HL7Assign(TRef<IInterface>(target), false,
                                                THL7Version::hl7v2_3_1);
  EXPECT_EQ(target->GetED(1)->GetData(), "two");

  auto pointers = Carrier<IZZ8>("ZZ8", "a^APP^image^JPEG");
  auto copy = Carrier<IZZ8>("ZZ8", "");
  dynamic_cast<IHL7Assign&>(*copy).HL7Assign(TRef<IInterface>(pointers), true,
                                              THL7Version::hl7v_unknown);
  EXPECT_EQ(copy->getReference_Pointer(0)->GetPointer(), "a");
  EXPECT_EQ(copy->getReference_Pointer(0)->GetSubType(), "JPEG");
}

TEST(HL7CarriersTest, AssignFromAnotherKindOrNullRaisesAndChangesNothing) {
  struct Case {
    const char* Segment;
    const char* Other;
    const char* Message;
  };
  const Case cases[] = {
      {"ZZ3", "ZZ4", "Source should support IZZ3"}, {"ZZ1", "ZZ3", "Source should support IZZ1"},
      {"ZZ7", "ZZ8", "Source should support IZZ7"}, {"ZZ8", "ZZ7", "Source should support IZZ8"},
      {"ZZ9", "ZED", "Source should support IZZ9"}, {"Z10", "ZED", "Source should support IZ10"},
      {"ZED", "Z10", "Source should support IZED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto target = Carrier<IHL7Segment>(c.Segment, "x^y");
    auto other = Carrier<IInterface>(c.Other, "1^2");
    auto& assign = dynamic_cast<IHL7Assign&>(*target);
    ExpectRaisesClass([&] { assign.HL7Assign(other, false, THL7Version::hl7v2_3_1); },
                      "Exception", c.Message);
    ExpectRaisesClass([&] { assign.HL7Assign(TRef<IInterface>(), false, THL7Version::hl7v2_3_1); },
                      "Exception", c.Message);
    EXPECT_EQ(target->GetSegmentString(), std::string(c.Segment) + "|x^y");
  }
}

TEST(HL7CarriersTest, PersonNameCarrierReadsAndAddsRepeatsThroughItsChild) {
  auto carrier = Carrier<IZZ3>("ZZ3", "Smith^John~Jones^Ann");
  EXPECT_EQ(carrier->XPN_count(), 2);
  TRef<IHL7XPN> first = carrier->getXPN(0);
  TRef<IHL7XPN> second = carrier->getXPN(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(second->GetFamilyName(), "Jones");
  EXPECT_EQ(carrier->XPN_List()->GetCount(), 2);

  auto other = Carrier<IZZ3>("ZZ3", "Brown^Bea");
  carrier->setXPN(2, other->getXPN(0));
  EXPECT_EQ(carrier->XPN_count(), 3);
  EXPECT_EQ(carrier->getXPN(2)->GetGivenName(), "Bea");

  auto empty = Carrier<IZZ3>("ZZ3", "");
  EXPECT_EQ(empty->XPN_count(), 0);
  EXPECT_EQ(empty->XPN_List()->GetCount(), 0);
}

TEST(HL7CarriersTest, ListCarriersCopyTheWholeListItemCarriersOnlyTheirItems) {
  auto names = Carrier<IZZ3>("ZZ3", "Smith^John~Jones^Ann~Lee^Kim");
  auto oneName = Carrier<IZZ3>("ZZ3", "Brown^Bea");
  dynamic_cast<IHL7Assign&>(*names).HL7Assign(TRef<IInterface>(oneName), false,
                                               THL7Version::hl7v2_3_1);
  ASSERT_EQ(names->XPN_count(), 1);
  EXPECT_EQ(names->getXPN(0)->GetFamilyName(), "Brown");

  auto people = Carrier<IZZ1>("ZZ1", "1^Smith^John~2^Jones^Ann~3^Lee^Kim");
  auto onePerson = Carrier<IZZ1>("ZZ1", "9^Brown^Bea");
  dynamic_cast<IHL7Assign&>(*people).HL7Assign(TRef<IInterface>(onePerson), false,
                                                THL7Version::hl7v2_3_1);
  ASSERT_EQ(people->XCN_count(), 3);
  EXPECT_EQ(people->getXCN(0)->GetIDNumber(), "9");
  EXPECT_EQ(people->getXCN(1)->GetIDNumber(), "2");
  EXPECT_EQ(people->getXCN(2)->GetIDNumber(), "3");
}

TEST(HL7CarriersTest, ListCarrierFromItselfKeepsItsValues) {
  struct Case {
    const char* Segment;
    const char* Field;
  };
  const Case cases[] = {{"ZZ3", "Smith^John~Jones^Ann"}, {"ZZ4", "A^a~B^b"}, {"ZZ5", "^PRN^PH~^NET^X400^a@b"},
                        {"ZZ6", "1^^^X~2^^^Y"}, {"ZZ7", "LAB~RAD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto carrier = Carrier<IHL7Segment>(c.Segment, c.Field);
    const std::string before = carrier->GetSegmentString();
    dynamic_cast<IHL7Assign&>(*carrier).HL7Assign(TRef<IInterface>(carrier), false,
                                                   THL7Version::hl7v2_3_1);
    EXPECT_EQ(carrier->GetSegmentString(), before);
    // Another object over the same segment counts as itself.
    TRef<THL7MessageSegment> twin =
        CreateHL7Segment(std::string("THL7") + c.Segment, carrier->HL7Message());
    twin->SetSegmentIndex(1);
    dynamic_cast<IHL7Assign&>(*carrier).HL7Assign(TRef<IInterface>(twin), false,
                                                   THL7Version::hl7v2_3_1);
    EXPECT_EQ(carrier->GetSegmentString(), before);
  }
}

}  // namespace
}  // namespace halyard
