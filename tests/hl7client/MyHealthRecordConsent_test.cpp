// The My Health Record consent look-up: what travels to the server by key and by name, the
// answers read from the first row, and a failed call that answers unknown.
#include <gtest/gtest.h>

#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MyHealthRecordConsent.h"
#include "hl7client/StoredProcedureClient.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Queues replies on the fake connection, runs a look-up and checks the answer it gives or the SPR
// segment it sent. A reply has to be queued before the look-up that consumes it. The header ends
// after RDF, so each test appends the rows it needs.
constexpr const char* kConsentReplyHeader =
    "MSH|^~\\&|SRV^1.2^ISO|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
    "RDF|1|ANSWER^ST\r";

// Searching for the leading "\r" finds SPR only at the start of a segment, not the "SPR^Z01"
// inside MSH. The result leaves out both separators, and is empty when there is no such segment.
std::string ConsentSPRLine(const std::string& text) {
  const std::size_t start = text.find("\rSPR|");
  if (start == std::string::npos) return {};
  return text.substr(start + 1, text.find('\r', start + 1) - start - 1);
}

class MyHealthRecordConsentTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    THL7ClientTest::SetUp();
    RegisterHL7Client();
  }
  void TearDown() override {
    UnregisterHL7Client();
    THL7ClientTest::TearDown();
  }
};

TEST_F(MyHealthRecordConsentTest, AnswersOfTheFirstRow) {
  // The first case has two rows that disagree, so a later "No" must not override the "Yes". The
  // last has no row at all.
  const struct {
    const char* Rows;
    TExtendedBoolean Expected;
  } cases[] = {
      {"RDT|Yes\rRDT|No\r", ebTrue}, {"RDT|No\r", ebFalse},
      {"RDT|yes\r", ebUnknown},  // the server's words are compared exactly
      {"RDT|Maybe\r", ebUnknown},    {"", ebUnknown},
  };
  for (const auto& c : cases) {
    Main->QueueReply(std::string(kConsentReplyHeader) + c.Rows);
    EXPECT_EQ(TMyHealthRecordConsentRetriever().RetrieveByID(42), c.Expected) << c.Rows;
  }
}

TEST_F(MyHealthRecordConsentTest, QueriesByKeyAndByNameOnTheDefaultServer) {
  // Replies are used in order: "Yes" answers the look-up by key, "No" the one by name.
  Main->QueueReply(std::string(kConsentReplyHeader) + "RDT|Yes\r");
  Main->QueueReply(std::string(kConsentReplyHeader) + "RDT|No\r");
  TMyHealthRecordConsentRetriever retriever;
  EXPECT_EQ(retriever.RetrieveByID(-1), ebTrue);
  EXPECT_EQ(retriever.RetrieveByName("Jane", "CITIZEN", "19700101"), ebFalse);
  // Asserted, not expected, because the indexing below needs both requests.
  ASSERT_EQ(Main->Requests().size(), 2u);
  EXPECT_EQ(ConsentSPRLine(Main->Requests()[0].Body),
            "SPR|RESULTS||RESULTS^^L|BYID^True~PIDKEY^-1~IDENTIFIER^728301000168101~"
            "TEXT^Patient consent to upload healthcare document~CODING_SCHEME^SCT");
  // The given name is passed first, but FAMILYNAME travels ahead of it.
  EXPECT_EQ(ConsentSPRLine(Main->Requests()[1].Body),
            "SPR|RESULTS||RESULTS^^L|BYID^False~FAMILYNAME^CITIZEN~GIVENNAME^Jane~"
            "DOB^19700101~IDENTIFIER^728301000168101~"
            "TEXT^Patient consent to upload healthcare document~CODING_SCHEME^SCT");
}

TEST_F(MyHealthRecordConsentTest, AFailedCallAnswersUnknown) {
  Main->QueueFailure([] { throw EHL7Exception("connection lost"); });
  EXPECT_EQ(TMyHealthRecordConsentRetriever().RetrieveByID(7), ebUnknown);
  // A rejecting server too.
  Main->QueueReply("MSH|^~\\&|SRV^1.2^ISO|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||AE\r");
  // MSA still says AA here; the refusal shows only in QAK's AE and the absent rows.
  EXPECT_EQ(TMyHealthRecordConsentRetriever().RetrieveByID(7), ebUnknown);
}

}  // namespace
}  // namespace halyard
