// The acknowledgement and event segments: the error locations of ERR through one moving child,
// appended without gaps; the code inside component 4; time stamps as stored; and the copies.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/segments/HL7AckMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(HL7AckSegmentsTest, AddErrorCodeAppendsAfterTheLastRepeat) {
  struct Case {
    const char* Segment;
    const char* Expected;
  };
  const Case cases[] = {
      {"ERR", "ERR|OBX^2^5"},
      {"ERR|PID^1^3~PV1^1^2", "ERR|PID^1^3~PV1^1^2~OBX^2^5"},
  };
  auto source = LibrarySegment<IERR>(ParsedMessage("MSH|^~\\&|A\rERR|OBX^2^5\r"), "ERR", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto message = ParsedMessage(std::string("MSH|^~\\&|A\r") + c.Segment + "\r");
    auto err = LibrarySegment<IERR>(message, "ERR", 1);
    err->AddError_Code(source->GetError_Code(0));
    EXPECT_EQ(LibrarySegment<IHL7Segment>(message, "ERR", 1)->GetSegmentString(), c.Expected);
  }
}

TEST(HL7AckSegmentsTest, ErrorLocationsShareOneChildAndReadTheCodeInComponentFour) {
  auto message =
      ParsedMessage("MSH|^~\\&|A\rERR|PID^1^3^101&Required field missing&HL70357~OBX^2^5\r");
  auto err = LibrarySegment<IERR>(message, "ERR", 1);
  EXPECT_EQ(err->GetError_Code_Count(), 2);
  TRef<IHL7CM_ERR1> first = err->GetError_Code(0);
  EXPECT_EQ(first->GetSegmentID(), "PID");
  EXPECT_EQ(first->GetFieldPosition(), "3");
  EXPECT_EQ(first->GetCodeIdentifyingError()->GetIdentifier(), "101");
  EXPECT_EQ(first->GetCodeIdentifyingError()->GetText(), "Required field missing");
  EXPECT_EQ(first->GetCodeIdentifyingError()->GetNameOfCodingSystem(), "HL70357");
  TRef<IHL7CM_ERR1> second = err->GetError_Code(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetSegmentID(), "OBX");  // the same object, now on repeat 2

  first->GetCodeIdentifyingError()->SetIdentifier("207");
  EXPECT_EQ(LibrarySegment<IHL7Segment>(message, "ERR", 1)->GetSegmentString(),
            "ERR|PID^1^3^101&Required field missing&HL70357~OBX^2^5^207");
}

TEST(HL7AckSegmentsTest, AssignOfErrorsKeepsFurtherRepeatsOfTheTarget) {
  auto source = LibrarySegment<IERR>(ParsedMessage("MSH|^~\\&|A\rERR|OBX^1~OBX^2\r"), "ERR", 1);
  auto message = ParsedMessage("MSH|^~\\&|A\rERR|PID^1~PID^2~PID^3\r");
  auto err = LibrarySegment<IERR>(message, "ERR", 1);
  dynamic_cast<IHL7Assign&>(*err).HL7Assign(source, true, THL7Version::hl7v2_4);
  EXPECT_EQ(LibrarySegment<IHL7Segment>(message, "ERR", 1)->GetSegmentString(),
            "ERR|OBX^1~OBX^2~PID^3");
}

TEST(HL7AckSegmentsTest, MessageAcknowledgementAndQueryFields) {
  auto message = ParsedMessage(
      "MSH|^~\\&|A\rMSA|AE|CTL1|Bad|4|D|207^Application error^HL70357\rQAK|TAG|NF\r");
  auto msa = LibrarySegment<IMSA>(message, "MSA", 1);
  EXPECT_EQ(msa->GetAcknowledgement_Code(), "AE");
  EXPECT_EQ(msa->GetMessage_Control_ID(), "CTL1");
  EXPECT_EQ(msa->GetText_Message(), "Bad");
  EXPECT_EQ(msa->GetExpected_Sequence_Number(), "4");
  EXPECT_EQ(msa->GetDelayed_Acknowledgement_Type(), "D");
  EXPECT_EQ(msa->GetError_Condition()->GetText(), "Application error");
  auto qak = LibrarySegment<IQAK>(message, "QAK", 2);
  EXPECT_EQ(qak->GetQuery_Tag(), "TAG");
  EXPECT_EQ(qak->GetQuery_Response_Status(), "NF");

  // Field by field into an acknowledgement of another message.
  auto target = ParsedMessage("MSH|^~\\&|A\rMSA|AA|X\r");
  auto copy = LibrarySegment<IMSA>(target, "MSA", 1);
  dynamic_cast<IHL7Assign&>(*copy).HL7Assign(msa, true, THL7Version::hl7v2_4);
  EXPECT_EQ(target->GetHL7MessageString(),
            "MSH|^~\\&|A\rMSA|AE|CTL1|Bad|4|D|207^Application error^HL70357\r");
}

TEST(HL7AckSegmentsTest, EventTimesReadAsStored) {
  auto message = ParsedMessage(
      "MSH|^~\\&|A\rEVN|A01|20240102101500+1000^S|202402|R|77^Smith^Ann|2024\r");
  auto evn = LibrarySegment<IEVN>(message, "EVN", 1);
  EXPECT_EQ(evn->GetEvent_Type_Code(), "A01");
  EXPECT_EQ(evn->GetRecorded_Date(), "20240102101500+1000");
  EXPECT_EQ(evn->GetDate_Planned_Event(), "202402");
  EXPECT_EQ(evn->GetEvent_Reason_Code(), "R");
  EXPECT_EQ(evn->GetOperator_ID()->GetIDNumber(), "77");
  EXPECT_EQ(evn->GetEvent_Occurred(), "2024");

  auto target = ParsedMessage("MSH|^~\\&|A\rEVN|A08\r");
  auto copy = LibrarySegment<IEVN>(target, "EVN", 1);
  dynamic_cast<IHL7Assign&>(*copy).HL7Assign(evn, true, THL7Version::hl7v2_4);
  EXPECT_EQ(copy->GetRecorded_Date(), "20240102101500+1000");
  EXPECT_EQ(copy->GetOperator_ID()->GetIDNumber(), "77");
  EXPECT_EQ(copy->GetEvent_Occurred(), "2024");
}

TEST(HL7AckSegmentsTest, AssignFromNullDoesNothingAndFromAnotherKindRaises) {
  struct Case {
    const char* Segment;
    const char* Message;
  };
  const Case cases[] = {
      {"MSA", "No IMSA interface"},
      {"ERR", "No IERR interface"},
      {"QAK", "No IQAK interface"},
      {"EVN", "No IEVN interface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    const std::string text = std::string("MSH|^~\\&|A\r") + c.Segment + "|x\rNTE|1\r";
    auto message = ParsedMessage(text);
    auto target = LibrarySegment<IHL7Assign>(message, c.Segment, 1);
    ASSERT_TRUE(target);
    target->HL7Assign(TRef<IInterface>(), false, THL7Version::hl7v2_4);
    target->HL7Assign(TRef<IInterface>(), true, THL7Version::hl7v2_4);
    auto other = LibrarySegment<IInterface>(message, "MSH", 0);
    ExpectRaisesClass([&] { target->HL7Assign(other, false, THL7Version::hl7v2_4); },
                      "Exception", c.Message);
    EXPECT_EQ(message->GetHL7MessageString(), text);
  }
}

}  // namespace
}  // namespace halyard
