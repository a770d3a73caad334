// The batch and file envelope: FHS and BHS at standard number minus one with applications as
// plain text, the separators the message owns, and the batch totals of BTS.
#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/segments/HL7EnvelopeMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const char* const kBatch =
    "FHS|^~\\&|FSA^U1^ISO|FSF|FRA|FRF|20240102103000+1000^S|FSEC|FNAME|FCOMMENT|FCTL|FREF\r"
    "BHS|^~\\&|BSA^U2^DNS|BSF|BRA|BRF|20240103^D|BSEC|BNAME|BCOMMENT|BCTL|BREF\r"
    "MSH|^~\\&|A\r"
    "BTS|1|Batch end|10~20\r"
    "FTS|1|Powered by host\r";

// Reads one property through IFHS or IBHS, which have the same members.
template <class I>
std::function<std::string(IInterface&)> Reader(std::string (I::*getter)()) {
  return [getter](IInterface& segment) { return (dynamic_cast<I&>(segment).*getter)(); };
}

TEST(HL7EnvelopeTest, HeaderPropertiesReadTheirFieldsAsPlainText) {
  struct Case {
    const char* Property;
    std::function<std::string(IInterface&)> FHS;
    std::function<std::string(IInterface&)> BHS;
    const char* FileValue;
    const char* BatchValue;
  };
  const Case cases[] = {
      {"Field_Separator", Reader(&IFHS::GetField_Separator), Reader(&IBHS::GetField_Separator),
       "|", "|"},
      {"Encoding_Char", Reader(&IFHS::GetEncoding_Char), Reader(&IBHS::GetEncoding_Char),
       "^~\\&", "^~\\&"},
      {"Sending_App", Reader(&IFHS::GetSending_App), Reader(&IBHS::GetSending_App), "FSA", "BSA"},
      {"Sending_Facility", Reader(&IFHS::GetSending_Facility),
       Reader(&IBHS::GetSending_Facility), "FSF", "BSF"},
      {"Receiving_App", Reader(&IFHS::GetReceiving_App), Reader(&IBHS::GetReceiving_App), "FRA",
       "BRA"},
      {"Receiving_Facility", Reader(&IFHS::GetReceiving_Facility),
       Reader(&IBHS::GetReceiving_Facility), "FRF", "BRF"},
      {"Creation_Date", Reader(&IFHS::GetCreation_Date), Reader(&IBHS::GetCreation_Date),
       "20240102103000+1000", "20240103"},
      {"Security", Reader(&IFHS::GetSecurity), Reader(&IBHS::GetSecurity), "FSEC", "BSEC"},
      {"Name_ID", Reader(&IFHS::GetName_ID), Reader(&IBHS::GetName_ID), "FNAME", "BNAME"},
      {"Header_Comment", Reader(&IFHS::GetHeader_Comment), Reader(&IBHS::GetHeader_Comment),
       "FCOMMENT", "BCOMMENT"},
      {"Control_ID", Reader(&IFHS::GetControl_ID), Reader(&IBHS::GetControl_ID), "FCTL", "BCTL"},
      {"Reference_Control_ID", Reader(&IFHS::GetReference_Control_ID),
       Reader(&IBHS::GetReference_Control_ID), "FREF", "BREF"},
  };
  auto message = ParsedMessage(kBatch);
  auto fhs = LibrarySegment<IInterface>(message, "FHS", 0);
  auto bhs = LibrarySegment<IInterface>(message, "BHS", 1);
  ASSERT_TRUE(fhs && bhs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Property);
    EXPECT_EQ(c.FHS(*fhs), c.FileValue);
    EXPECT_EQ(c.BHS(*bhs), c.BatchValue);
  }
}

TEST(HL7EnvelopeTest, HeaderWritesLandAtTheStandardNumberMinusOne) {
  auto message = ParsedMessage("FHS|^~\\&|\rBHS|^~\\&|\rMSH|^~\\&|A\rBTS|1\rFTS|1\r");
  auto fhs = LibrarySegment<IFHS>(message, "FHS", 0);
  fhs->SetReceiving_App("RA");
  fhs->SetReceiving_Facility("RF");
  fhs->SetEncoding_Char("xyz");
  fhs->SetField_Separator("#");
  auto bhs = LibrarySegment<IBHS>(message, "BHS", 1);
  bhs->SetReceiving_App("RA2");
  bhs->SetControl_ID("C1");
  bhs->SetEncoding_Char("xyz");
  EXPECT_EQ(message->GetHL7MessageString(),
            "FHS|^~\\&|||RA|RF\rBHS|^~\\&|||RA2||||||C1\rMSH|^~\\&|A\rBTS|1\rFTS|1\r");
}

TEST(HL7EnvelopeTest, HeaderSeparatorsFollowTheMessage) {
  auto message = ParsedWithSeparators("FHS#!@$%#APP\rMSH#!@$%#A\rFTS#1\r");
  auto fhs = LibrarySegment<IFHS>(message, "FHS", 0);
  EXPECT_EQ(fhs->GetField_Separator(), "#");
  EXPECT_EQ(fhs->GetEncoding_Char(), "!@$%");
  EXPECT_EQ(fhs->GetSending_App(), "APP");
}

TEST(HL7EnvelopeTest, AddBatchTotalsAppendsAfterTheLastRepeat) {
  struct Case {
    const char* Segment;
    const char* Expected;
  };
  const Case cases[] = {
      {"BTS|3", "BTS|3||99"},
      {"BTS|3|C|10~20", "BTS|3|C|10~20~99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto message = ParsedMessage(std::string("MSH|^~\\&|A\r") + c.Segment + "\r");
    auto bts = LibrarySegment<IBTS>(message, "BTS", 1);
    bts->AddBatch_Totals("99");
    EXPECT_EQ(LibrarySegment<IHL7Segment>(message, "BTS", 1)->GetSegmentString(), c.Expected);
  }
}

TEST(HL7EnvelopeTest, AnIndexedTotalDoesNotMoveTheNextPlainRead) {
  auto message = ParsedMessage("MSH|^~\\&|A\rBTS|3|C1~C2|10~20\r");
  auto bts = LibrarySegment<IBTS>(message, "BTS", 1);
  EXPECT_EQ(bts->GetBatch_Totals_Count(), 2);
  EXPECT_EQ(bts->GetBatch_Totals(1), "20");
  EXPECT_EQ(bts->GetBatch_Comment(), "C1");
  EXPECT_EQ(bts->GetMessage_Count(), "3");
}

TEST(HL7EnvelopeTest, AssignCopiesFieldByFieldAndKeepsFurtherTotals) {
  auto source = ParsedMessage(kBatch);
  auto target = ParsedMessage(
      "FHS|^~\\&|X\rBHS|^~\\&|Y\rMSH|^~\\&|A\rBTS|0||1~2~3\rFTS|0\r");
  struct Case {
    const char* Segment;
    std::int32_t Index;
    const char* Expected;
  };
  const Case cases[] = {
      {"FHS", 0,
       "FHS|^~\\&|FSA|FSF|FRA|FRF|20240102103000+1000|FSEC|FNAME|FCOMMENT|FCTL|FREF"},
      {"BHS", 1, "BHS|^~\\&|BSA|BSF|BRA|BRF|20240103|BSEC|BNAME|BCOMMENT|BCTL|BREF"},
      {"BTS", 3, "BTS|1|Batch end|10~20~3"},
      {"FTS", 4, "FTS|1|Powered by host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto from = LibrarySegment<IInterface>(source, c.Segment, c.Index);
    auto to = LibrarySegment<IHL7Assign>(target, c.Segment, c.Index);
    to->HL7Assign(from, true, THL7Version::hl7v2_4);
    EXPECT_EQ(LibrarySegment<IHL7Segment>(target, c.Segment, c.Index)->GetSegmentString(),
              c.Expected);
  }
}

TEST(HL7EnvelopeTest, AssignFromNullDoesNothingAndFromAnotherKindRaises) {
  struct Case {
    const char* Segment;
    std::int32_t Index;
    const char* Message;
  };
  const Case cases[] = {
      {"FHS", 0, "No IFHS interface"},
      {"BHS", 1, "No IBHS interface"},
      {"BTS", 3, "No IBTS interface"},
      {"FTS", 4, "No IFTS interface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto message = ParsedMessage(kBatch);
    auto target = LibrarySegment<IHL7Assign>(message, c.Segment, c.Index);
    ASSERT_TRUE(target);
    target->HL7Assign(TRef<IInterface>(), false, THL7Version::hl7v2_4);
    auto other = LibrarySegment<IInterface>(message, "MSH", 2);
    ExpectRaisesClass([&] { target->HL7Assign(other, false, THL7Version::hl7v2_4); },
                      "Exception", c.Message);
    EXPECT_EQ(message->GetHL7MessageString(), kBatch);
  }
}

}  // namespace
}  // namespace halyard
