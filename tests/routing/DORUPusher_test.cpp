// The acknowledgements made for routes that give none: the message types and their answers, the
// batch envelope, an acknowledgement in the input cancelling the result, the error text, the
// acknowledging application per kind, the reflected sender and the fixed version.
#include "routing/DORUPusher.h"

#include <gtest/gtest.h>

#include "hl7/model/HL7ComboBase.h"
#include "routing/RoutingFixture.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

std::string Msh(const std::string& type, const std::string& control, const std::string& version = "2.4") {
  return "MSH|^~\\&|LABAPP|LABFAC|DOCAPP|DOCFAC|20240102||" + type + "|" + control + "|P|" +
         version + "|77\r";
}

std::string Ack(const std::string& in, const std::string& error = "",
                TACKType kind = TACKType::atAutoEMAIL, bool reflect = false) {
  TdmORUPusher pusher;
  pusher.SetReflectReceiverAsSender(reflect);
  std::string out = "unchanged";
  pusher.Generate_ACK(in, "20240105101500+1100", out, kind, error);
  return out;
}

class DORUPusherTest : public RoutingTest {};

TEST_F(DORUPusherTest, EachMessageTypeGetsItsAcknowledgement) {
  struct Case {
    std::string Type;
    const char* Answer;
  };
  const Case cases[] = {
      {"ORU^R01", "ACK^R01"}, {"ORM^O01", "ORR^O02"}, {"MDM^T02", "ACK^T02"},
      {"REF^I12", "ACK^R01"}, {"ADT^A08", "ACK^R01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    const std::string ack = Ack(Msh(c.Type, "IN1") + "PID|1\r");
    EXPECT_EQ(ack, std::string("MSH|^~\\&|EMAIL Auto Ack^EMAIL^L|HOMEAF|LABAPP|LABFAC|"
                               "20240105101500+1100||") +
                       c.Answer + "|CTRL" + std::to_string(Registrar->FControlID.load()) +
                       "|P|2.3.1|77||||AUS\rMSA|AA|IN1\r");
  }
}

TEST_F(DORUPusherTest, AnErrorTextMarksTheAcknowledgementInError) {
  EXPECT_EQ(Ack(Msh("ORU^R01", "IN2"), "Mailbox full | retry").substr(
                Ack(Msh("ORU^R01", "IN2"), "x").find("MSA")),
            "MSA|AE|IN2|Mailbox full \\F\\ retry\r");
}

TEST_F(DORUPusherTest, ABatchIsAnsweredInAnEnvelope) {
  const std::string batch = "FHS|^~\\&|LABAPP\rBHS|^~\\&|LABAPP\r" + Msh("ORU^R01", "A") +
                            "OBX|1\r" + Msh("ORU^R01", "B") + Msh("ORU^R01", "C") +
                            "BTS|3\rFTS|1\r";
  const std::string ack = Ack(batch);
  ASSERT_EQ(ack.rfind("FHS|^~\\&|||||", 0), 0u) << ack;
  EXPECT_NE(ack.find("\rBHS|^~\\&|||||"), std::string::npos);
  EXPECT_NE(ack.find("MSA|AA|A\r"), std::string::npos);
  EXPECT_NE(ack.find("MSA|AA|B\r"), std::string::npos);
  EXPECT_NE(ack.find("MSA|AA|C\r"), std::string::npos);
  const std::size_t tail = ack.find("BTS\rFTS|1|Auto Generated ACK\r");
  ASSERT_NE(tail, std::string::npos) << ack;
  EXPECT_EQ(tail + std::string("BTS\rFTS|1|Auto Generated ACK\r").size(), ack.size());

  const std::string withAck = "FHS|^~\\&|L\rBHS|^~\\&|L\r" + Msh("ORU^R01", "A") + Msh("ACK^R01", "B") +
                              "BTS\rFTS|1\r";
  EXPECT_EQ(Ack(withAck), "") << "one acknowledgement anywhere cancels the result";
  EXPECT_EQ(Ack(Msh("ORR^O02", "A")), "");
  EXPECT_EQ(Ack("FHS|^~\\&|L\rBHS|^~\\&|L\rBTS\rFTS|0\r"), "") << "a batch without messages";
}

TEST_F(DORUPusherTest, SenderApplicationVersionAndEmptyInput) {
  const std::string in = Msh("ORU^R01", "IN3", "2.5");
  EXPECT_NE(Ack(in, "", TACKType::atFileRouting).find("|Route to File^FILEBASED^L|"),
            std::string::npos);
  const std::string other = Ack(in, "", TACKType::atOther);
  EXPECT_NE(other.find("|HALYARD|HOMEAF|"), std::string::npos) << other;
  EXPECT_NE(Ack(in, "", TACKType::atOther, true).find("|HALYARD|DOCFAC|LABAPP|LABFAC|"),
            std::string::npos)
      << "the receiving facility answers as sender";
  EXPECT_NE(other.find("|P|2.3.1|"), std::string::npos) << "whatever the version was";
  ExpectRaises<EHL7Exception>([] { Ack(""); }, "Empty ORU Message");

  // A date text that is no time stamp stays data: the acknowledgement still loads whole.
  TdmORUPusher pusher;
  std::string ack;
  pusher.Generate_ACK(in, "2024\r|x", ack, TACKType::atAutoEMAIL, "");
  EXPECT_NE(ack.find("|2024\\X0D\\\\F\\x||ACK^R01|"), std::string::npos) << ack;
  THL7ComboBase again;
  again.LoadFromString(ack);
  EXPECT_EQ(again.AsString(), ack);
  EXPECT_THROW(Ack("garbage"), Exception);

}

}  // namespace
}  // namespace halyard
