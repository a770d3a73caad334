// The patient history query: the batch it sends, by the own server group's identifier or by name
// and birth date, a copy of the patient that later changes do not reach, the task text, and the
// reply parsed and checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/HL7HistoryQueries.h"
#include "support/FakeHL7Connection.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TRef<IPID> HistoryPID(const std::string& text) {
  TRef<IPID> pid;
  EXPECT_TRUE(THL7ComboBase::SegmentFromString("PID", text, pid));
  return pid;
}

// The line of `segment` in an ER7 text.
std::string HistoryLine(const std::string& message, const std::string& segment) {
  const std::size_t at = message.find("\r" + segment + "|");
  if (at == std::string::npos) return {};
  return message.substr(at + 1, message.find('\r', at + 1) - at - 1);
}

class HL7HistoryQueriesTest : public THL7ClientServicesTest {};

TEST_F(HL7HistoryQueriesTest, ThePatientIsAskedForByTheGroupsIdentifierOrByName) {
  struct Case {
    const char* Name;
    const char* PID;
    const char* Department;  // QRD-10
    const char* Who;         // QRD-8
  } const cases[] = {
      {"own group", "PID|1|77^^^HOMEAF|||Citizen^Jane^Q||19600101",
       "CURRENT_PATIENT_HISTORY_BY_ID", "77^Citizen^Jane^Q"},
      {"another authority", "PID|1|77^^^ELSEWHERE|||Citizen^Jane^Q||19600101",
       "CURRENT_PATIENT_HISTORY", "^Citizen^Jane^Q"},
      {"no identifier", "PID|1||||Citizen^Jane^Q||19600101", "CURRENT_PATIENT_HISTORY",
       "^Citizen^Jane^Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IPID> pid = HistoryPID(c.PID);
    TRef<TRetrievePatientHistory> history = MakeRef<TRetrievePatientHistory>(3, pid);
    // The request keeps its own copy of the patient.
    pid->GetPatient_Name(0)->SetFamilyName("Changed");
    const std::string request = history->HL7MessageAsString();
    EXPECT_EQ(request.rfind("FHS|", 0), 0u) << request;
    EXPECT_NE(request.find("\rBHS|"), std::string::npos) << request;
    EXPECT_NE(request.find("|QRY^R02|"), std::string::npos) << request;
    EXPECT_NE(request.find("\rBTS|"), std::string::npos) << request;
    EXPECT_NE(request.find("\rFTS|"), std::string::npos) << request;
    const std::string qrd = HistoryLine(request, "QRD");
    const std::string tail = "|" + std::string(c.Who) + "||" + c.Department;
    EXPECT_EQ(qrd.substr(qrd.size() - std::min(qrd.size(), tail.size())), tail) << qrd;
    EXPECT_EQ(HistoryLine(request, "QRF"), "QRF||||19600101") << request;
  }
}

TEST_F(HL7HistoryQueriesTest, TheTaskNamesThePatientAndTheReplyIsParsedAndChecked) {
  TRef<TRetrievePatientHistory> history =
      MakeRef<TRetrievePatientHistory>(3, HistoryPID("PID|1||||Citizen^Jane^Q^^Dr"));
  EXPECT_EQ(history->Task(), "Retrieve patient history for Dr Jane Q Citizen");
  EXPECT_EQ(history->CompletionMessage(), "Task Successful");
  TRef<TFakeHL7Connection> connection = MakeRef<TFakeHL7Connection>();
  const std::string reply = "MSH|^~\\&|S|F|C|F|20240601||ORF^R04|R1|P|2.3.1\rMSA|AA|Q1\r"
                            "PID|1||||Citizen^Jane\r";
  connection->QueueReply(reply);
  connection->QueueReply("MSH|^~\\&|S|F|C|F|20240601||ACK|R2|P|2.3.1\rMSA|AE|Q1||||^No history\r");
  history->SetConnection(connection);
  ASSERT_TRUE(history->ExecuteInCallingThread(nullptr));
  EXPECT_EQ(history->GetResponse(), reply);
  EXPECT_EQ(history->GetHL7Decoder().GetSegmentName(2), "PID");
  ExpectRaises<EHL7FailedMethod>([&] { history->ExecuteInCallingThread(nullptr); }, "No history");
}

}  // namespace
}  // namespace halyard
