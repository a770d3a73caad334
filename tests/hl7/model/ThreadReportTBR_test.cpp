// The thread manager's report through the table-response builder: the columns and one row per
// registered thread come back out of the HL7 reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ebobj/ebThread.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/ThreadReportTBR.h"

namespace halyard {
namespace {

// A framework thread that is never started.
class TReportedThread : public TebThread {
 public:
  TReportedThread() : TebThread(true) {}

 protected:
  void DoIt() override {}
};

class ThreadReportTBRTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
    InstallThreadReportTBR();
  }
  void TearDown() override {
    SetThreadReportHL7Support(nullptr, nullptr);
    THL7RegistrarTest::TearDown();
  }
};

TEST_F(ThreadReportTBRTest, ReportReadsBackAsColumnsAndRows) {
  auto manager = MakeRef<TThreadmanager>();
  TReportedThread thread;
  manager->RegisterThread(&thread, "Update Data Repository");
  const std::string report = manager->CurrentThreadStatus();
  THL7ComboBase message;
  message.LoadFromString(report);
  THL7MsgTranslator& decoder = message.HL7Decoder();
  decoder.SetIndividualMessages(false);
  std::vector<std::string> columns;
  std::vector<std::string> tasks;
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    if (decoder.GetSegmentName(index) == "RDF") {
      TRef<IRDF> rdf = Supports<IRDF>(decoder.GetSegment(index));
      for (std::int32_t column = 0; column < rdf->GetColumn_Desc_Count(); ++column)
        columns.push_back(rdf->GetColumn_Desc(column)->GetHL7ItemNumber());
    } else if (decoder.GetSegmentName(index) == "RDT") {
      tasks.push_back(Supports<IRDT>(decoder.GetSegment(index))->GetField_Value(2));
    }
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"ThreadID", "Status", "Task", "Info",
                                               "Start Execution", "End Execution",
                                               "Execution Time"}));
  EXPECT_EQ(tasks, std::vector<std::string>{"Update Data Repository"}) << report;
  manager->UnRegisterThread(&thread, true, "");
}

}  // namespace
}  // namespace halyard
