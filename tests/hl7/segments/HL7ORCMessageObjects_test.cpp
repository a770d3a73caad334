// The common order segment: one moving child per repeating field, single composites on the first
// repeat, the PKI flag of ORC-50, the signature status in ORC-51 and the copies.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7OBRMessageObjects.h"
#include "hl7/segments/HL7ORCMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The index is the segment's position in the message with MSH at 0, not a count of ORC segments:
// the copy test below reads its second ORC at 2 and an OBR at 3.
std::string ORCText(const TRef<THL7_Message>& message, std::int32_t index = 1) {
  return LibrarySegment<IHL7Segment>(message, "ORC", index)->GetSegmentString();
}

TEST(HL7ORCTest, CallBackNumbersShareOneChildAndSingleFieldsReadTheFirstRepeat) {
  // NW is ORC-1, so eleven more separators put the three providers in ORC-12; the two phone
  // numbers follow in ORC-14.
  auto message = ParsedMessage("MSH|^~\\&|A\rORC|NW" + std::string(11, '|') +
                               "111^FIRST~222^SECOND~333^THIRD||^WPN^PH^^^^0299990000~"
                               "^PRN^PH^^^^0398880000\r");
  auto orc = LibrarySegment<IORC>(message, "ORC", 1);
  ASSERT_TRUE(orc);
  EXPECT_EQ(orc->getOrdering_Provider()->GetFamilyName(), "FIRST");
  EXPECT_EQ(orc->Call_Back_Phone_Number_count(), 2);
  TRef<IHL7XTN> first = orc->getCall_Back_Phone_Number(0);
  EXPECT_EQ(first->GetTelecommunicationUseCode(), "WPN");
  // This call moves the shared child to repeat 2, so the use code of the first repeat has to be
  // checked before it.
  TRef<IHL7XTN> second = orc->getCall_Back_Phone_Number(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetTelecommunicationUseCode(), "PRN");
  EXPECT_EQ(orc->GetCall_Back_Phone_Number_List()->GetCount(), 2);
  // Had the walk through ORC-14 left the segment at repeat 2, ORC-12 would now give SECOND.
  EXPECT_EQ(orc->getOrdering_Provider()->GetFamilyName(), "FIRST");
}

TEST(HL7ORCTest, PKIProcessedAndTheSignatureStatusLieBehindTheStandardFields) {
  struct Case {
    const char* Stored;
    bool Expected;
  };
  // The comparison covers what a sender may have stored: 1, TRUE and -1 count as true, while yes,
  // an empty field, 0 and false all read as false.
  const Case cases[] = {{"1", true}, {"TRUE", true}, {"-1", true},  {"yes", false},
                        {"", false}, {"0", false},   {"false", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    auto message = ParsedMessage("MSH|^~\\&|A\rORC" + std::string(50, '|') + c.Stored + "\r");
    EXPECT_EQ(LibrarySegment<IORC>(message, "ORC", 1)->GetPKIProcessed(), c.Expected);
  }
  auto message = ParsedMessage("MSH|^~\\&|A\rORC|NW\r");
  auto orc = LibrarySegment<IORC>(message, "ORC", 1);
  orc->SetDigitalSignatureStatus("S");
  EXPECT_EQ(ORCText(message), "ORC|NW" + std::string(50, '|') + "S");
  EXPECT_EQ(dynamic_cast<THL7ORC&>(*orc).Hl7FieldCount(), 51);
  // True is stored as -1. Forty-nine separators after ORC-1 lead to ORC-50, and the status already
  // in ORC-51 must stay in its place.
  orc->SetPKIProcessed(true);
  EXPECT_EQ(ORCText(message), "ORC|NW" + std::string(49, '|') + "-1|S");
  EXPECT_EQ(orc->GetDigitalSignatureStatus(), "S");
}

TEST(HL7ORCTest, OrderStatusModifierTakesAllNineCodedParts) {
  auto message = ParsedMessage("MSH|^~\\&|A\rORC|NW\r");
  auto orc = LibrarySegment<IORC>(message, "ORC", 1);
  // The constructor fills the first six components; the two version IDs and the original text
  // become components 7 to 9.
  auto value = MakeRef<TDefaultCWE>("I", "T", "S", "AI", "AT", "AS");
  value->SetCodingSystemVersionID("V1");
  value->SetAlternateCodingSystemVersionID("V2");
  value->SetOriginalText("O");
  orc->SetOrder_Status_Modifier(value);
  EXPECT_EQ(ORCText(message), "ORC|NW" + std::string(24, '|') + "I^T^S^AI^AT^AS^V1^V2^O");
  // Null empties ORC-25, and the separators that led up to it go as well.
  orc->SetOrder_Status_Modifier(nullptr);
  EXPECT_EQ(ORCText(message), "ORC|NW");
}

TEST(HL7ORCTest, AssignCopiesTheWholeTextOrTheStandardFields) {
  const std::string source = "ORC|XO|P1^LAB|||||||20240101|||111^DOC" + std::string(13, '|') +
                             "MOD" + std::string(25, '|') + "-1|S";
  auto message = ParsedMessage("MSH|^~\\&|A\r" + source + "\rORC|NW" + std::string(24, '|') +
                               "KEEP\rOBR|1\r");
  auto from = LibrarySegment<IORC>(message, "ORC", 1);
  auto dest = LibrarySegment<IHL7Assign>(message, "ORC", 2);
  IHL7Assign& to = *dest;
  // An OBR does not serve IORC, so the copy is refused by an exception that names the interface it
  // needs.
  ExpectRaisesClass(
      [&] { to.HL7Assign(LibrarySegment<IOBR>(message, "OBR", 3), false, THL7Version::hl7v2_4); },
      "Exception", "Source should support IORC");
  // With true the copy goes by fields: MOD, -1 and S are not taken over, and KEEP survives in
  // ORC-25.
  to.HL7Assign(from, true, THL7Version::hl7v2_4);
  EXPECT_EQ(ORCText(message, 2), "ORC|XO|P1^LAB|||||||20240101|||111^DOC" +
                                     std::string(13, '|') + "KEEP")
      << "ORC-25, ORC-50 and ORC-51 stay as they were";
  // With false the whole text is replaced, KEEP included, so this step has to follow the field
  // copy.
  to.HL7Assign(from, false, THL7Version::hl7v2_4);
  EXPECT_EQ(ORCText(message, 2), source);
}

}  // namespace
}  // namespace halyard
