// The patient's clinical-history object against the fake messaging server on the loopback
// address: the history asked once after a success and again after a failure (logged without
// the patient), the patient change that keeps or drops what is held, the edited history sent,
// and the factory the editing model uses.
#include <gtest/gtest.h>

#include <string>

#include "editing/EHRObjectIntf.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "history/HL7EHREdit.h"
#include "support/LinesLog.h"

namespace halyard {
namespace {

constexpr const char* kEHRTestPID = "PID|1|77|||Citizen^Jane||19600101|F|||1 High St^^Town";

std::string EHRHistoryReply() {
  return std::string(kLoopbackReplyHeader) + kEHRTestPID +
         "\rOBR|1\rOBX|1|ST|NOTE^Note^L||Asthma||||||F\r";
}

TRef<IPID> EHRTestPID(const std::string& text) {
  TRef<IPID> pid;
  EXPECT_TRUE(THL7ComboBase::SegmentFromString("PID", text, pid));
  return pid;
}

class EHRDataTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RunningTestFramework().FLog = Log;
    RegisterHL7Client();
    FResponder = [this](const std::string&, const std::string&) { return Reply; };
  }
  void TearDown() override {
    SetEHRObjectFactory(nullptr);
    UnregisterHL7Client();
    RunningTestFramework().FLog = nullptr;
    THL7LoopbackTest::TearDown();
  }
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  std::string Reply;
};

TEST_F(EHRDataTest, HistoryIsAskedOnceAfterASuccessAndAgainAfterAFailure) {
  TRef<TEHRData> ehr = TEHRData::CreateForPID(EHRTestPID(kEHRTestPID));
  Reply = std::string(kLoopbackReplyHeader).replace(
      std::string(kLoopbackReplyHeader).find("MSA|AA"), 6, "MSA|AE");
  EXPECT_FALSE(ehr->PastHistory());
  EXPECT_FALSE(ehr->DataRetrieved());
  EXPECT_EQ(Bodies().size(), 1u);
  const auto failures = Log->LinesWith(kEHRHistoryFetchFailed);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].find("Citizen"), std::string::npos) << failures[0];

  Reply = EHRHistoryReply();
  ehr->PastHistory();
  EXPECT_TRUE(ehr->DataRetrieved());
  EXPECT_EQ(ehr->GetPatientHistoryORU(), Reply);
  ehr->PastHistory();
  ehr->RetrievePatientHistory();
  EXPECT_EQ(Bodies().size(), 2u);

  // A dead server: nothing changes and the next call asks again.
  TRef<TEHRData> empty = TEHRData::CreateForEHRData("", "");
  EXPECT_FALSE(empty->DataRetrieved());
  GoSilent();
  empty->RetrievePatientHistory();
  EXPECT_FALSE(empty->DataRetrieved());
  EXPECT_EQ(Bodies().size(), 3u);
  empty->RetrievePatientHistory();
  EXPECT_EQ(Bodies().size(), 4u);

  // History at hand is never asked for.
  TRef<TEHRData> given = TEHRData::CreateForEHRData(EHRHistoryReply(), "");
  EXPECT_TRUE(given->DataRetrieved());
  given->PastHistory();
  EXPECT_EQ(Bodies().size(), 4u);
}

TEST_F(EHRDataTest, APatientChangeDropsWhatIsHeldAndTheSamePatientKeepsIt) {
  const struct {
    const char* Name;
    const char* PID;
    bool Kept;
  } cases[] = {
      {"another address", "PID|1|77|||Citizen^Jane||19600101|F|||9 Low Rd^^City", true},
      {"another given name", "PID|1|77|||Citizen^Janet||19600101|F|||1 High St^^Town", false},
      {"another family name", "PID|1|77|||Citizens^Jane||19600101", false},
      {"another birth date", "PID|1|77|||Citizen^Jane||19600102", false},
      {"another external identifier", "PID|1|78|||Citizen^Jane||19600101", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TEHRData> ehr = TEHRData::CreateForEHRData(EHRHistoryReply(), "MSH|^~\\&|ORM\r");
    ehr->MarkEdited();
    const TRef<ISinglePatient> record = ehr->GetEMR();
    ehr->UpdatePID(EHRTestPID(c.PID));
    EXPECT_EQ(ehr->DataRetrieved(), c.Kept);
    EXPECT_EQ(ehr->Edited(), c.Kept);
    EXPECT_EQ(ehr->GetPatientHistoryORU().empty(), !c.Kept);
    EXPECT_EQ(ehr->MedicationORM().empty(), !c.Kept);
    EXPECT_EQ(ehr->GetEMR().get() == record.get(), c.Kept);
    EXPECT_EQ(ehr->RecordPID()->GetPatient_Name(0)->GetGivenName(),
              EHRTestPID(c.Kept ? kEHRTestPID : c.PID)->GetPatient_Name(0)->GetGivenName());
  }
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(EHRDataTest, TheEditedHistoryIsSentAndTheFactoryIsInstalled) {
  Reply = std::string(kLoopbackReplyHeader);
  TRef<TEHRData> ehr = TEHRData::CreateForPID(EHRTestPID(kEHRTestPID));
  ehr->SaveEditedMessage("MSH|^~\\&|APP|FAC|||20240601||ORU^R01|E1|P|2.3.1\r" +
                         std::string(kEHRTestPID) + "\rOBX|1|ST|NOTE^Note^L||Edited||||||F\r");
  ASSERT_EQ(Bodies().size(), 1u);
  EXPECT_NE(Bodies()[0].find("OBX|1|ST|NOTE^Note^L||Edited"), std::string::npos);

  EXPECT_TRUE(CreateEHRObjectForPID(EHRTestPID(kEHRTestPID))->IsNullObject());
  RegisterHistory();
  const TRef<IEHRObject> installed = CreateEHRObjectForPID(EHRTestPID(kEHRTestPID));
  EXPECT_FALSE(installed->IsNullObject());
  EXPECT_TRUE(Supports<IEHRObjectInternal>(installed));
}

}  // namespace
}  // namespace halyard
