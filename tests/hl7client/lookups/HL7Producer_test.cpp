// The producer base over an in-memory connection: the request built, serialised as UTF-8 and
// sent; administration queries sent as set; the reply check's cases (ERR anywhere, MSA codes
// other than exactly "AA", batches) with the exception each raises; the translator's selection
// put back after a failed check.
#include <gtest/gtest.h>

#include <string>

#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/lookups/HL7Producer.h"
#include "support/FakeHL7Connection.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kProducerAck = "MSH|^~\\&|S|F|C|F|20240601||ACK|R1|P|2.3.1\r";
constexpr const char* kProducerERR = "EHL7ResponseException";
constexpr const char* kProducerRequest =
    "MSH|^~\\&|C|F|S|F|20240601||QRY^A19|Q1|P|2.3.1\rQRD|20240601|R|I|Q1|||5^RD|caf\xC3\xA9\r";

class TQueryProducer : public THL7Producer {
 public:
  TQueryProducer() : THL7Producer(0, THL7MessageType::mtORU_R) {}
  int Built = 0;

 protected:
  void ProduceHL7Now() override {
    ++Built;
    Container().LoadFromString(kProducerRequest);
  }
  void ProcessResponse() override { LoadResponse(false); }
};

class HL7ProducerTest : public THL7ClientServicesTest {
 protected:
  TRef<TQueryProducer> Producer(const std::string& reply) {
    TRef<TQueryProducer> producer = MakeRef<TQueryProducer>();
    FConnection->QueueReply(reply);
    producer->SetConnection(FConnection);
    return producer;
  }
  TRef<TFakeHL7Connection> FConnection = MakeRef<TFakeHL7Connection>();
};

TEST_F(HL7ProducerTest, TheRequestIsBuiltEachTimeAndSentAsUTF8) {
  TRef<TQueryProducer> producer = Producer(std::string(kProducerAck) + "MSA|AA|Q1\r");
  const std::string preview = producer->HL7MessageAsString();
  EXPECT_EQ(preview.rfind("MSH|^~\\&|C|F|S|F|20240601||QRY^A19|Q1|", 0), 0u) << preview;
  EXPECT_EQ(producer->Built, 1);
  EXPECT_TRUE(producer->ExecuteInCallingThread(nullptr));
  EXPECT_EQ(producer->Built, 2);
  ASSERT_EQ(FConnection->Requests().size(), 1u);
  const std::string sent = FConnection->Requests()[0].Body;
  EXPECT_NE(sent.find("|UNICODE UTF-8"), std::string::npos) << sent;
  EXPECT_NE(sent.find("caf\xC3\xA9"), std::string::npos) << sent;
  // The reply now fills the message.
  EXPECT_EQ(producer->GetHL7Decoder().GetSegmentName(1), "MSA");
}

TEST_F(HL7ProducerTest, AnAdminMethodSendsTheCallersTextNotTheMessage) {
  TRef<TQueryProducer> producer = Producer(std::string(kProducerAck) + "MSA|AA\r");
  producer->SetAdminMethod(true);
  producer->SetHL7ToSend("ServerStatus");
  EXPECT_TRUE(producer->ExecuteInCallingThread(nullptr));
  ASSERT_EQ(FConnection->Requests().size(), 1u);
  EXPECT_EQ(FConnection->Requests()[0].Operation, "SendAdminMessage");
  EXPECT_EQ(FConnection->Requests()[0].Query, "ServerStatus");
}

TEST_F(HL7ProducerTest, TheReplyCheckFailsOnAnyERROrAnAcknowledgementOtherThanAA) {
  const std::string msh = kProducerAck;
  struct Case {
    const char* Name;
    std::string Reply;
    const char* ClassName;  // null: passes
    const char* Message;
  } const cases[] = {
      {"accepted", msh + "MSA|AA|Q1\r", nullptr, ""},
      {"ERR despite AA", msh + "MSA|AA|Q1\rERR|^^^207&Busy&HL70357\r", kProducerERR, "Busy"},
      {"AE then ERR", msh + "MSA|AE|Q1||||^Ignored\rERR|^^^207&Refused&HL70357\r", kProducerERR,
       "Refused"},
      {"AR then NTE", msh + "MSA|AR|Q1||||^Not today\rNTE|1||x\r", "EHL7FailedMethod",
       "Not today"},
      {"lower-case msa", msh + "msa|AR|Q1||||^Lower\r", "EHL7FailedMethod", "Lower"},
      {"lower-case aa", msh + "MSA|aa|Q1\r", "EHL7FailedMethod", ""},
      {"second message of a batch",
       "FHS|^~\\&|S|F|C|F|20240601\rBHS|^~\\&|S|F|C|F|20240601\r" + msh + "MSA|AA|Q1\r" +
           msh + "MSA|AA|Q2\rERR|^^^207&Second&HL70357\rBTS|2\rFTS|1\r",
       kProducerERR, "Second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TQueryProducer> producer = Producer(c.Reply);
    if (!c.ClassName) {
      EXPECT_TRUE(producer->ExecuteInCallingThread(nullptr));
      continue;
    }
    ExpectRaisesClass([&] { producer->ExecuteInCallingThread(nullptr); }, c.ClassName,
                      c.Message);
    EXPECT_FALSE(producer->GetSuccess());
    // The check leaves the selection as the load made it.
    EXPECT_FALSE(producer->GetHL7Decoder().IndividualMessages());
  }
}

}  // namespace
}  // namespace halyard
