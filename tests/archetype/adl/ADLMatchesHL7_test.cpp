// The ZDE match fields the ADL matches write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLMatches.h"
#include "hl7/HL7SegmentFixtures.h"
#include "hl7/segments/HL7ZDEMessageObjects.h"

namespace halyard::adl {
namespace {

// Writes three kinds of match into a ZDE segment and reads the fields back through the segment's
// getters. An integer range fills the value and type fields, while ordinal choices and a reference
// section put their codes in the repeating Match_Codes field. Each match gets a message of its
// own, so no field can be left over from the one before.
TEST(ADLMatchesHL7Test, ZDEMatchFields) {
  auto message = MessageWithSegments("ZDE|s");
  auto zde = LibrarySegment<IZDE>(message, "ZDE", 1);
  ASSERT_TRUE(zde);
  TIntegerRange range(nullptr, 1, 10);
  range.WriteToHL7(*zde);
  EXPECT_EQ(zde->getMatch_Value(), "1..10");
  EXPECT_EQ(zde->getMatch_Type(), "mtIntegerRange");

  auto choiceMessage = MessageWithSegments("ZDE|s");
  auto choiceZDE = LibrarySegment<IZDE>(choiceMessage, "ZDE", 1);
  // Each code is split at the equals sign: "local=at0004" gives the coding system "local" and the
  // identifier "at0004", and its ordinal 5 becomes the alternate identifier under "Ordinal".
  TOrdinalChoice choices(nullptr, {{"local=at0003", 2}, {"local=at0004", 5}});
  choices.WriteToHL7(*choiceZDE);
  EXPECT_EQ(choiceZDE->getMatch_Type(), "mtOrdinalChoice");
  EXPECT_EQ(choiceZDE->getMatch_Value(), "");
  ASSERT_EQ(choiceZDE->Match_Codes_count(), 2);
  TRef<IHL7CE> second = choiceZDE->getMatch_Codes(1);
  EXPECT_EQ(second->GetIdentifier(), "at0004");
  EXPECT_EQ(second->GetNameOfCodingSystem(), "local");
  EXPECT_EQ(second->GetAlternateIdentifier(), "5");
  EXPECT_EQ(second->GetNameOfAlternateCodingSystem(), "Ordinal");

  auto referenceMessage = MessageWithSegments("ZDE|s");
  auto referenceZDE = LibrarySegment<IZDE>(referenceMessage, "ZDE", 1);
  auto codes = std::make_unique<TReferenceList>(nullptr);
  codes->SetNameSpace("SNOMED-CT");
  codes->Add("1234");
  TReferenceSectionMatch section(nullptr, std::move(codes));
  section.WriteToHL7(*referenceZDE);
  EXPECT_EQ(referenceZDE->getMatch_Type(), "mtReferenceSection");
  EXPECT_EQ(referenceZDE->getMatch_Codes(0)->GetIdentifier(), "1234");
  EXPECT_EQ(referenceZDE->getMatch_Codes(0)->GetNameOfCodingSystem(), "SNOMED-CT");
}

}  // namespace
}  // namespace halyard::adl
