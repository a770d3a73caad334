// The My Health Record consent look-up against the fake messaging server on the loopback address:
// what travels by key and by name, the answers read from the first row, and a failed or refused
// call that answers unknown and is logged.
#include <gtest/gtest.h>

#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/calls/MyHealthRecordConsent.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "support/LinesLog.h"

namespace halyard {
namespace {

std::string ConsentReply(const std::string& rows) {
  return std::string(kLoopbackReplyHeader) + "QAK||OK\rRDF|1|ANSWER^ST\r" + rows;
}

std::string ConsentSPRLine(const std::string& text) {
  const std::size_t start = text.find("\rSPR|");
  if (start == std::string::npos) return {};
  return text.substr(start + 1, text.find('\r', start + 1) - start - 1);
}

class MyHealthRecordConsentTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RunningTestFramework().FLog = Log;
    RegisterHL7Client();
  }
  void TearDown() override {
    UnregisterHL7Client();
    RunningTestFramework().FLog = nullptr;
    THL7LoopbackTest::TearDown();
  }
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
};

TEST_F(MyHealthRecordConsentTest, AnswersOfTheFirstRow) {
  const struct {
    const char* Rows;
    TExtendedBoolean Expected;
  } cases[] = {
      {"RDT|Yes\rRDT|No\r", ebTrue}, {"RDT|No\r", ebFalse},
      {"RDT|yes\r", ebUnknown},  // the server's words are compared exactly
      {"RDT|Maybe\r", ebUnknown},    {"", ebUnknown},
  };
  for (const auto& c : cases) {
    Script(kConsentMethodName, ConsentReply(c.Rows));
    EXPECT_EQ(TMyHealthRecordConsentRetriever().RetrieveByID(42), c.Expected) << c.Rows;
  }
}

TEST_F(MyHealthRecordConsentTest, QueriesByKeyAndByName) {
  Script(kConsentMethodName, ConsentReply("RDT|Yes\r"));
  TMyHealthRecordConsentRetriever retriever;
  EXPECT_EQ(retriever.RetrieveByID(-1), ebTrue);
  EXPECT_EQ(retriever.RetrieveByName("Jane", "CITIZEN", "19700101"), ebTrue);
  const std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(ConsentSPRLine(bodies[0]),
            "SPR|RESULTS||RetrieveLatestOBXWithCE^^L|BYID^True~PIDKEY^-1~"
            "IDENTIFIER^QD_Permission_upload_to_MHR~TEXT^Upload documents to My Health Record~"
            "CODING_SCHEME^QD");
  EXPECT_EQ(ConsentSPRLine(bodies[1]),
            "SPR|RESULTS||RetrieveLatestOBXWithCE^^L|BYID^False~FAMILYNAME^CITIZEN~"
            "GIVENNAME^Jane~DOB^19700101~IDENTIFIER^QD_Permission_upload_to_MHR~"
            "TEXT^Upload documents to My Health Record~CODING_SCHEME^QD");
}

TEST_F(MyHealthRecordConsentTest, AFailedOrRefusedCallAnswersUnknownAndIsLogged) {
  Script(kConsentMethodName, std::string(kLoopbackReplyHeader) + "QAK||AE\r");
  EXPECT_EQ(TMyHealthRecordConsentRetriever().RetrieveByID(7), ebUnknown);
  GoSilent();
  EXPECT_EQ(TMyHealthRecordConsentRetriever().RetrieveByName("Jane", "CITIZEN", ""), ebUnknown);
  EXPECT_EQ(Log->LinesWith(kConsentLookupFailed).size(), 2u);
}

}  // namespace
}  // namespace halyard
