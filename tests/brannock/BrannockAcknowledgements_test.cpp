// The acknowledgement batch of a download run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrannockTestSupport.h"
#include "collections/HDValue.h"
#include "hl7/IMSHGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TRef<IMSH> BrannockAckMSH(const std::string& line) {
  return Supports<IMSH>(THL7ComboBase::SegmentFromString("MSH", line));
}

class BrannockAcknowledgementsTest : public BrannockTest {
 protected:
  void SetUp() override {
    BrannockTest::SetUp();
    TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
    zdl->GetPractice_ID()->SetNameSpaceID("HOMESRV");
    Registrar->FServerZDL = zdl;
    // The process reads the server's entry when it is made.
    Process = MakeRef<TBrannockProcess>();
  }
  // The lines of the batch after its frame is closed.
  std::vector<std::string> Finished(THL7ComboBase& ack) {
    Process->FinaliseACK(ack);
    ack.HL7Decoder().SetIndividualMessages(false);
    return ER7SegmentLines(ack.AsString());
  }
};

TEST_F(BrannockAcknowledgementsTest, EachKindOfAcknowledgementCarriesItsCodesAndText) {
  struct Case {
    const char* name;
    std::function<void(TBrannockProcess&, THL7ComboBase&, const TRef<IMSH>&)> add;
    std::string trigger, code, text;
    bool err;
    int successes;
  };
  const std::vector<Case> cases = {
      {"accept", [](auto& p, auto& a, auto& m) { p.AddAcceptAck(a, "C1", "R01", m); }, "R01", "AA",
       "", false, 1},
      {"accept of another event",
       [](auto& p, auto& a, auto& m) { p.AddAcceptAck(a, "C1", "I12", m); }, "I12", "AA", "", false,
       1},
      {"MDM accept", [](auto& p, auto& a, auto& m) { p.AddMDMAcceptAck(a, "C1", m); }, "T02", "AA",
       "", false, 1},
      {"error", [](auto& p, auto& a, auto& m) { p.AddErrorAck(a, "C1", "EBad: no", m); }, "R01",
       "AE", "EBad: no", true, 0},
      {"MDM error", [](auto& p, auto& a, auto& m) { p.AddMDMErrorAck(a, "C1", "E: x", m); }, "T02",
       "AE", "E: x", true, 0},
      {"error without text", [](auto& p, auto& a, auto& m) { p.AddErrorAck(a, "C1", "", m); },
       "R01", "AE", "", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process->ClearSuccessCounter();
    THL7ComboBase ack;
    Process->InitialiseACK(ack);
    c.add(*Process, ack, nullptr);
    const std::vector<std::string> lines = Finished(ack);
    ASSERT_EQ(lines.size(), c.err ? 7u : 6u);
    EXPECT_EQ(lines[0].substr(0, 3), "FHS");
    EXPECT_EQ(lines[1].substr(0, 3), "BHS");
    EXPECT_NE(lines[2].find("|ACK^" + c.trigger + "|"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "MSA|" + c.code + "|C1" + (c.text.empty() ? "" : "|" + c.text));
    if (c.err) {
      EXPECT_EQ(lines[4], c.text.empty() ? std::string("ERR|") : "ERR|^^^&" + c.text);
    }
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 3), "BTS");
    EXPECT_EQ(lines.back().substr(0, 3), "FTS");
    EXPECT_EQ(Process->SuccessCounter(), c.successes);
  }
}

TEST_F(BrannockAcknowledgementsTest, OnlyAMessageReceivedAtTheHomeServerAnswersFromIt) {
  const TRef<IMSH> home = BrannockAckMSH("MSH|^~\\&|LAB|LABFAC|APP|HOMESRV|||ORU^R01|C1|P|2.3.1");
  const TRef<IMSH> other = BrannockAckMSH("MSH|^~\\&|LAB|LABFAC|APP|ELSEWHERE|||ORU^R01|C2|P");
  THL7ComboBase ack;
  Process->InitialiseACK(ack);
  Process->AddAcceptAck(ack, "C1", "R01", home);
  Process->AddErrorAck(ack, "C2", "E: x", other);
  Process->AddAcceptAck(ack, "C3", "R01", nullptr);
  const std::vector<std::string> lines = Finished(ack);
  std::vector<std::string> facilities;
  for (const std::string& line : lines) {
    if (line.rfind("MSH", 0) != 0) continue;
    TRef<IMSH> msh = BrannockAckMSH(line);
    facilities.push_back(msh->GetSending_Facility()->GetNameSpaceID());
  }
  const std::string defaultFacility = Registrar->FAF->GetNameSpaceID();
  EXPECT_EQ(facilities, (std::vector<std::string>{"HOMESRV", defaultFacility, defaultFacility}));
  EXPECT_EQ(Process->SuccessCounter(), 2);
}

TEST_F(BrannockAcknowledgementsTest, EnvelopesAmongTheAcknowledgementsGoOutAsFromThisServer) {
  Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "1.2.36.1", "ISO");
  Process = MakeRef<TBrannockProcess>();
  THL7ComboBase ack;
  Process->InitialiseACK(ack);
  Process->AddAcceptAck(ack, "C1", "R01", nullptr);
  // An envelope carrying inner acknowledgements back, as the tunnel handler adds it.
  ack.HL7Decoder().SetIndividualMessages(false);
  ack.AddSegment("MSH");
  TRef<IMSH> msh;
  ack.HL7Decoder().LastOfSegmentType<IMSH>("MSH", msh);
  msh->GetMessage_Type()->SetMessageType("ORU");
  msh->GetMessage_Type()->SetTriggerEvent("R01");
  msh->GetSending_Facility()->SetNameSpaceID("SOMEONE");
  ack.AddSegment("PID");
  TRef<IOBR> obr = ack.AddOBR();
  obr->GetFiller_Order_No()->SetEntityIdentifier("F-1");
  obr->GetFiller_Order_No()->SetNameSpaceID("SOMEONE");
  obr->GetFiller_Order_No()->SetUniversalID("9.9");
  ack.AddOBR()->GetFiller_Order_No()->SetEntityIdentifier("F-2");
  const std::vector<std::string> lines = Finished(ack);
  std::vector<std::string> obrs, mshs;
  for (const std::string& line : lines) {
    if (line.rfind("OBR", 0) == 0) obrs.push_back(line);
    if (line.rfind("MSH", 0) == 0) mshs.push_back(line);
  }
  ASSERT_EQ(mshs.size(), 2u);
  const TRef<IHL7HD> envelope = BrannockAckMSH(mshs[1])->GetSending_Facility();
  EXPECT_EQ(envelope->GetNameSpaceID() + "^" + envelope->GetUniversalID() + "^" +
                envelope->GetUniversalIDType(),
            "HOMEAF^1.2.36.1^ISO");
  ASSERT_EQ(obrs.size(), 2u);
  EXPECT_NE(obrs[0].find("|F-1^HOMEAF^1.2.36.1^ISO"), std::string::npos) << obrs[0];
  EXPECT_EQ(obrs[1].find("HOMEAF"), std::string::npos) << "only the first OBR";
}

TEST_F(BrannockAcknowledgementsTest, ASavedMessageIsAcceptedByItsControlIDAndEvent) {
  THL7ComboBase ack;
  Process->GenerateAcceptACKFromSavedFile(ack,
                                          "MSH|^~\\&|LAB|LABFAC|APP|ELSE|||ORU^R03|S-9|P\r"
                                          "PID|1\r");
  Process->GenerateAcceptACKFromSavedFile(ack, "");
  const std::vector<std::string> lines = ER7SegmentLines(ack.AsString());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("|ACK^R03|"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "MSA|AA|S-9");
  EXPECT_EQ(Process->SuccessCounter(), 1);
}

TEST_F(BrannockAcknowledgementsTest, HL7ContentOfAFileTransferIsMonitoredAndArchived) {
  const TRef<IHL7HD> sender = MakeRef<TDefaultHD>("SENDERFAC", "", "");
  Process->AddEncapsulatedDataToACKManagerAndArchive("%PDF-1.4 not a message", "a.pdf", sender);
  EXPECT_EQ(GetACKManager()->CurrentMonitoredFiles(), "");
  Process->AddEncapsulatedDataToACKManagerAndArchive(
      "MSH|^~\\&|LAB|LABFAC|APP|HOMESRV|||ORU^R01|IN-1|P|2.3.1\rPID|1\r"
      "MSH|^~\\&|LAB|LABFAC|APP|HOMESRV|||ORU^R01|IN-2|P|2.3.1\rPID|2\r",
      "carried.hl7", sender);
  const std::string monitored = GetACKManager()->CurrentMonitoredFiles();
  EXPECT_NE(monitored.find("IN-1"), std::string::npos) << monitored;
  EXPECT_NE(monitored.find("IN-2"), std::string::npos) << monitored;
  EXPECT_NE(monitored.find("|SENDERFAC|"), std::string::npos) << "the sender becomes MSH-4";
  std::vector<std::string> archived;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Base.Path()))
    if (entry.is_regular_file()) archived.push_back(entry.path().filename().string());
  EXPECT_NE(std::find(archived.begin(), archived.end(), "IN-1.ORU"), archived.end());
  EXPECT_NE(std::find(archived.begin(), archived.end(), "IN-2.ORU"), archived.end());
}

}  // namespace
}  // namespace halyard
