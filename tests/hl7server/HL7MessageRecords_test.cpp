// The execution records: one security-log record per message with only its own texts, the
// Request and Response parts, and the error-acknowledgement records the server may ask for.
#include "HL7PipelineFixture.h"

namespace halyard {
namespace {

class ExecutionRecordsTest : public HL7PipelineTest {
 protected:
  // Picks the execution records out of the log by their common prefix, so other log lines don't
  // disturb the counts.
  std::vector<std::string> Records() { return Log->LinesWith("HL7 Execution: Type="); }
};

TEST_F(ExecutionRecordsTest, ARecordDescribesTheRequestAndTheResponse) {
  RunSynch(OruMessage("M1"));
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  // Stops before the number of milliseconds, which differs from run to run. The punctuation is
  // compared exactly, including the comma left before the closing bracket when the code is AA.
  const std::string expected =
      "HL7 Execution: Type=Sync, Mode=Immediate, Request=(InMSH=ORU^R01^, VersionID=\"2.3.1\", "
      "Sender{App=\"LAB^^\", Facility=\"LABFAC^1.2.3^ISO\", ControlID=\"M1\"}, "
      "Receiver{Facility=\"HOMEAF^^\"}), Response=(OutMSH=ACK^R01^, VersionID=\"2.3.1\", "
      "Sender{App=\"HALYARD^^\", Facility=\"HOMEAF^^\", ControlID=\"CTRL1\"}, "
      "Receiver{Facility=\"LABFAC^1.2.3^ISO\"}, OutMSA.Acknowledgement_Code=AA, ), "
      "Processing Time (msecs) = ";
  EXPECT_NE(records[0].find(expected), std::string::npos) << records[0];
}

TEST_F(ExecutionRecordsTest, WithoutResponseSegmentsTheRecordHasNoResponsePart) {
  // Both segments have to be switched off: the Response part is built from the MSH and MSA of the
  // reply.
  Behaviour.WantMSH = false;
  Behaviour.WantMSA = false;
  RunSynch(OruMessage("M1"));
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].find("Response="), std::string::npos) << records[0];
  // The request bracket is followed directly by the processing time, so no empty Response part or
  // stray separator is left.
  EXPECT_NE(records[0].find("Receiver{Facility=\"HOMEAF^^\"}), Processing Time"),
            std::string::npos)
      << records[0];
}

TEST_F(ExecutionRecordsTest, AnErrorAcknowledgementEndsWithItsIdentifierAndTextApart) {
  // A default security object has no rights, which leads to the AE. The assignment destroys the
  // old object, so Params must be given the new pointer before anything runs.
  Security = std::make_unique<THL7Security>();
  Params.SetSecurity(Security.get());
  RunSynch(OruMessage("M1"));
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].find("OutMSA.Acknowledgement_Code=AE, "
                            "OutMSA.Error_Condition.Identifier=\"EHL7AccessException\" "
                            "OutMSA.Error_Condition.Text=\"Access Denied\"), Processing Time"),
            std::string::npos)
      << records[0];
}

TEST_F(ExecutionRecordsTest, EachMessageOfABatchIsRecordedWithOnlyItsOwnTexts) {
  Behaviour.Process = [](THL7ProcessorBase& processor) {
    TRef<IMSH> msh = processor.HL7DoIt()->InMSH();
    // Adds a text naming the control ID of the message being handled, so a text that leaks into
    // another record can be recognised.
    processor.HL7ParameterObject()->AppendToSecurityLogEntry(", Handled=%s",
                                                             {msh->GetMessage_Control_ID()});
  };
  RunSynch(BatchOf({OruMessage("M1"), OruMessage("M2"), OruMessage("M3")}));
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(records[index]);
    // Compares each record with each note: record 1 must hold "Handled=M2" and neither M1 nor M3.
    // Notes that piled up over the batch would show in the later records.
    for (int other = 0; other < 3; ++other) {
      const std::string note = ", Handled=M" + std::to_string(other + 1);
      EXPECT_EQ(records[index].find(note) != std::string::npos, other == index);
    }
  }
}

TEST_F(ExecutionRecordsTest, ErrorAcknowledgementsAreRecordedOnlyWhenTheServerAsks) {
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    // Drops the lines of the round before, so the counts of 0 and 3 each belong to one setting.
    Log->Clear();
    Global->Set("SERVER", "LogErrorAcks", asked ? "1" : "0");
    // No processor is registered for this message, so the reply is an error acknowledgement in
    // both rounds; only the logging depends on the setting.
    RunSynch(AdtMessage("M7"));
    const auto calls = Log->CallsWith(2, "Error Ack for message received message id M7");
    ASSERT_EQ(calls.size(), asked ? 3u : 0u);
    if (!asked) continue;
    EXPECT_NE(calls[0].Message.find("- backtrace stack"), std::string::npos);
    EXPECT_NE(calls[1].Message.find("- Received Message"), std::string::npos);
    // The value starts with the original header, so the record carries the received message
    // itself; the third carries the reply to it.
    EXPECT_EQ(calls[1].Value.rfind("MSH|^~\\&|PAS|", 0), 0u);
    EXPECT_NE(calls[2].Message.find("- Ack"), std::string::npos);
    EXPECT_NE(calls[2].Value.find("MSA|AE|M7"), std::string::npos) << calls[2].Value;
  }
  // The output translator is back in whole-stream mode.
  EXPECT_FALSE(Output.HL7Decoder().IndividualMessages());
}

}  // namespace
}  // namespace halyard
