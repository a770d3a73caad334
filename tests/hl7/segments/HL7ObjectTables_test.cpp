// Classes generated from field tables (the two fake segments of tests/hl7/tables): every text
// property goes through ER7 and back, and the generated lists, counts, composites, assertions and
// debug texts behave as the table says.
#include <gtest/gtest.h>

#include <type_traits>

#include "hl7/types/HL7Contrns.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/DrugRecordsGen.h"
#include "hl7/HL7ClassesGen.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7test/HL7TestClassesGen.h"
#include "hl7/ZT1Segment.h"
#include "hl7test/THL7ZT2Gen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/HL7TestSegments.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

std::string ReadPlace(THL7_Message& message, std::int32_t field, std::int32_t repeat,
                      std::int32_t component, std::int32_t subComponent) {
  message.ClearFieldPosition();
  message.SetHL7SegmentIndex(1);
  message.SetHL7Field(field);
  message.SetHL7RepeatNo(repeat);
  message.SetHL7Component(component);
  message.SetHL7SubComponent(subComponent);
  return message.GetHL7FieldText();
}

// Writes every place through its property (indexed ones at index 1, so repeat 2), reads it back,
// assembles the message, parses it again and reads the place through the message's cursor and
// through a new segment object. Separators in the value must survive.
// A telecom number keeps only the digits of its phone number (tested with the addresses), so
// that part of a telecom field (the only part named PhoneNumber) is left out.
void WalkRoundTrip(const std::vector<THL7PropertyPlace>& places) {
  for (const THL7PropertyPlace& place : places) {
    SCOPED_TRACE(std::string(place.Segment) + "." + place.Property);
    if (std::string(place.Property).ends_with(".PhoneNumber")) continue;
    // A header segment (MSH, FHS, BHS) starts with its separators.
    const std::string segmentID = place.Segment;
    const bool header = segmentID == "MSH" || segmentID == "FHS" || segmentID == "BHS";
    auto message = ParsedMessage("MSH|^~\\&|A\r" + segmentID + (header ? "|^~\\&|" : "") + "\r");
    auto segment = SegmentFor<IInterface>(message, place.Segment);
    ASSERT_TRUE(segment);
    std::int32_t index = place.Indexed ? 1 : 0;
    const std::string value = std::string("v|") + place.Property + "^&~";
    place.Set(*segment, index, value);
    EXPECT_EQ(place.Get(*segment, index), value);

    auto reread = ParsedMessage(message->GetHL7MessageString());
    EXPECT_EQ(ReadPlace(*reread, place.Field, index + 1, place.Component, place.SubComponent),
              value);
    auto again = SegmentFor<IInterface>(reread, place.Segment);
    EXPECT_EQ(place.Get(*again, index), value);
    if (place.Indexed) {
      EXPECT_EQ(place.Get(*again, 0), "");
    }
  }
}

TEST(HL7ObjectTablesTest, EveryTextPropertyMakesTheRoundTripThroughER7) {
  ASSERT_GE(HL7TestClassesPropertyPlaces().size(), 15u);
  WalkRoundTrip(HL7TestClassesPropertyPlaces());
}

// Some getters complete what they read from the HL7 look-up tables (AL1's allergy type and
// severity), so the library's segments are walked with a registrar that serves them.
class HL7ObjectTablesLibraryTest : public THL7RegistrarTest {};

TEST_F(HL7ObjectTablesLibraryTest, EveryTextPropertyOfTheLibrarysSegmentsMakesTheRoundTrip) {
  RegisterHL7Classes();
  WalkRoundTrip(HL7ClassesPropertyPlaces());
}

TEST(HL7ObjectTablesTest, RegisteringTwiceKeepsOneClassPerSegment) {
  RegisterHL7TestClasses();
  RegisterHL7TestClasses();
  auto message = ParsedMessage("MSH|^~\\&|A\rZT1|7\rZT2|x\r");
  EXPECT_TRUE(SegmentFor<IZT1>(message, "ZT1"));
  EXPECT_FALSE(SegmentFor<IZT1>(message, "ZT2", 2));
  EXPECT_EQ(SegmentFor<IZT2>(message, "ZT2", 2)->getAlpha_Value(), "x");
}

TEST(HL7ObjectTablesTest, RepeatingTextFieldsCountAppendDeleteAndSwap) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZT1|1||a~b~c\r");
  auto zt1 = SegmentFor<IZT1>(message, "ZT1");
  EXPECT_EQ(zt1->Remark_Count(), 3);
  zt1->AddRemark("d");
  TRef<IHL7StringList> list = zt1->GetRemark_List();
  EXPECT_EQ(list->GetCount(), 4);
  list->SetItem(4, "e");
  list->Swap(0, 4);
  list->Delete(1);
  EXPECT_EQ(list->GetItem(0), "e");
  EXPECT_EQ(zt1->GetSet_ID(), "1") << "every call leaves the segment at repeat 1";
  EXPECT_EQ(dynamic_cast<IHL7Segment&>(*zt1).GetSegmentString(), "ZT1|1||e~c~d~a");
  ExpectRaisesPrefix<EAssertionFailed>([&] { zt1->GetRemark(-1); },
                                       "Passed negative index to THL7ZT1.GetRemark");
  ExpectRaisesPrefix<EAssertionFailed>([&] { zt1->GetFacility(-1); }, "Facility index below 0");
}

TEST(HL7ObjectTablesTest, ListsWithoutDeleteOrSwapSaySo) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZT2||p~q\r");
  auto zt2 = SegmentFor<IZT2>(message, "ZT2");
  TRef<IHL7StringList> list = zt2->GetItem_List();
  EXPECT_EQ(list->GetCount(), 2);
  ExpectRaises<EHL7FailedMethod>([&] { list->Delete(0); }, "Not Supported");
  ExpectRaises<EHL7FailedMethod>([&] { list->Swap(0, 1); }, "Swap not supported for this XAD List");
  zt2->AddItem("r");
  EXPECT_EQ(zt2->Item_count(), 3);
  EXPECT_EQ(list->GetItem(2), "r");
}

TEST(HL7ObjectTablesTest, CompositesAreChildrenThatCopyWhatTheyAreGiven) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZT1|1||||||NS^1.2^ISO~F2|ID1^^^AA&9&DNS^MR^FAC\r");
  auto zt1 = SegmentFor<IZT1>(message, "ZT1");
  TRef<IHL7CX> id = zt1->GetIdentifier(0);
  EXPECT_EQ(id->GetIDNumber(), "ID1");
  EXPECT_EQ(id->GetAssigningAuthority()->GetUniversalID(), "9");
  EXPECT_EQ(id->GetAssigningFacility()->GetNameSpaceID(), "FAC");

  auto given = MakeRef<TDefaultHD>();
  given->SetNameSpaceID("G");
  given->SetUniversalIDType("L");
  zt1->SetFacility(2, given);
  given->SetNameSpaceID("changed later");
  EXPECT_EQ(zt1->Facility_Count(), 3);
  EXPECT_EQ(zt1->GetFacility(2)->GetNameSpaceID(), "G");
  zt1->SetSource(given);
  TRef<IHL7CX> second = zt1->GetIdentifier(1);
  second->SetIDNumber("ID2");
  second->GetAssigningAuthority()->SetNameSpaceID("AB");
  EXPECT_EQ(dynamic_cast<IHL7Segment&>(*zt1).GetSegmentString(),
            "ZT1|1|||||changed later^^L|NS^1.2^ISO~F2~G^^L|ID1^^^AA&9&DNS^MR^FAC~ID2^^^AB");

  TRef<IHL7HDList> facilities = zt1->GetFacility_List();
  EXPECT_EQ(facilities->Add(given), 3);
  facilities->Delete(1);
  auto* adapter = dynamic_cast<TGenericHDListAdapter*>(facilities.get());
  ASSERT_NE(adapter, nullptr);
  adapter->Swap(0, 1);
  EXPECT_EQ(facilities->GetItem(0)->GetNameSpaceID(), "G");
  EXPECT_EQ(zt1->GetExtra()->getcomponentcount(), 0);
}

TEST(HL7ObjectTablesTest, HandWrittenClassesAndCopiesThroughTheSegmentsRoutine) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZT1|1||a~b\rZT1|2||c\rZT2|x\r");
  auto first = SegmentFor<THL7ZT1>(message, "ZT1");
  auto second = SegmentFor<THL7ZT1>(message, "ZT1", 2);
  ASSERT_TRUE(first) << "the registered class is the hand-written one";
  EXPECT_EQ(first->RemarksText(), "a; b");

  second->HL7Assign(nullptr, false, THL7Version::hl7v_unknown);
  second->HL7Assign(TRef<IInterface>(static_cast<IZT1*>(first.get())), false,
                    THL7Version::hl7v_unknown);
  EXPECT_EQ(second->GetSegmentString(), "ZT1|1||a~b");
  first->SetSet_ID("9");
  first->SetToken("only in the first");
  second->HL7Assign(TRef<IInterface>(static_cast<IZT1*>(first.get())), true,
                    THL7Version::hl7v_unknown);
  EXPECT_EQ(second->GetSegmentString(), "ZT1|9||a~b")
      << "field by field in the table's forms: the token is left alone";

  auto zt2 = SegmentFor<IInterface>(message, "ZT2", 3);
  ExpectRaisesClass([&] { second->HL7Assign(zt2, true, THL7Version::hl7v_unknown); },
                    "Exception", "No IZT1 interface");
  // A segment class without a copy routine keeps the empty HL7Assign.
  Supports<IHL7Assign>(zt2)->HL7Assign(TRef<IInterface>(static_cast<IZT1*>(first.get())), false,
                                       THL7Version::hl7v_unknown);
  EXPECT_EQ(Supports<IHL7Segment>(zt2)->GetSegmentString(), "ZT2|x");
}

TEST(HL7ObjectTablesTest, DebugTextsMaskSecretFields) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZT1|1|c^code||hunter2\rZT2|a|||pa55word\r");
  auto zt1 = SegmentFor<THL7ZT1Gen>(message, "ZT1");
  auto zt2 = SegmentFor<THL7ZT2Gen>(message, "ZT2", 2);
  std::string text = zt1->DebugText() + zt2->DebugText();
  EXPECT_NE(text.find("ZT1.Code_Text=code\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ZT1.Token=<<masked>>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ZT2.Password=<<masked>>\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  EXPECT_EQ(text.find("pa55word"), std::string::npos) << text;
  for (const THL7PropertyPlace& place : HL7TestClassesPropertyPlaces()) {
    SCOPED_TRACE(place.Property);
    bool secret = std::string(place.Property) == "Token" || std::string(place.Property) == "Password";
    EXPECT_EQ(place.Secret, secret);
  }
}

// The record and view interfaces are declarations only; a class serving one must say which
// members it has.
static_assert(std::is_abstract_v<IMims_MANXXDAT> && std::is_abstract_v<IOBXEditor> &&
              std::is_abstract_v<ISMQuery> && !std::is_abstract_v<THL7ZT1>);

}  // namespace
}  // namespace halyard
