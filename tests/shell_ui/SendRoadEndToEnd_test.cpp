// The send road end to end with real components: a document composed through the composed
// document becomes an ORU batch, is signed with the practice's key, enciphered for the server
// and sent by the sending thread over MLLP and over HTTPS to a loopback peer that opens it with
// OpenSSL, checks its signer and patient and seals an acknowledgement; the client deciphers and
// checks the reply. The failure table runs over both transports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell_ui/NoTokenSigningServices.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/send/ComposedDocument.h"
#include "shell_ui/RecordingSendSite.h"
#include "shell_ui/ReferralSend.h"
#include "shell_ui/SendRoadWorld.h"
#include "support/net/Loopback.h"

namespace halyard {
namespace {

const std::string kSendRoadPDF = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n";

class SendRoadEndToEndTest : public TSendRoadWorldTest {
 protected:
  void SetUp() override {
    TSendRoadWorldTest::SetUp();
    FillReferralDocument(FSite);
    FSite.Document->SetBodyFT(
        "Dear Sam,\r\nPlease see Jane about her knee.\r\n\r\nKind regards, Alice");
    FSite.Document->SetAttachedPDF({"knee.pdf", kSendRoadPDF});
    FSettings.SignReferrals = true;
    FSettings.AllowPreview = true;
    FSettings.AllowUnsigned = false;
    FResponder.ExpectPatient("Citizen");
  }
  // Sends the document and waits for its outcome on the main thread.
  bool SendAndWait(TReferralSend& send) {
    if (!send.ActSendExecute()) {
      for (const auto& line : FLog->LinesWith("ConstructHL7AndSend")) ADD_FAILURE() << line;
      return false;
    }
    return PumpUntil([&] { return !send.SendingReferral(); });
  }

  TRecordingSendSite FSite;
  TSendRoadSettings FSettings;
};

TEST_F(SendRoadEndToEndTest, ASignedEncipheredReferralIsAcknowledgedOverBothTransports) {
  for (const char* server : {kSendRoadMllpServer, kSendRoadHttpsServer}) {
    SCOPED_TRACE(server);
    UseServer(server);
    const std::size_t before = FResponder.Requests().size();
    FSite.Events.clear();
    TReferralSend send(FSite);
    send.SetSettingsReader([this] { return FSettings; });
    ASSERT_TRUE(SendAndWait(send));
    const std::vector<testnet::TSealedRequest> requests = FResponder.Requests();
    ASSERT_EQ(requests.size(), before + 1) << "sent once";
    const testnet::TSealedRequest& request = requests.back();
    EXPECT_EQ(request.Signer, "Practice Key");
    EXPECT_EQ(request.Patient, "Citizen");
    EXPECT_EQ(request.Plain.rfind("FHS|", 0), 0u) << request.Plain;
    EXPECT_NE(request.Plain.find("Please see Jane about her knee."), std::string::npos);
    EXPECT_NE(request.Plain.find("Kind regards, Alice"), std::string::npos);
    EXPECT_NE(request.Plain.find("|ED|PDF^Display in PDF Format^AUSPDI|"), std::string::npos);
    EXPECT_NE(request.Plain.find("^AP^PDF^Base64^JVBERi0xLjQK"), std::string::npos)
        << request.Plain;
    EXPECT_NE(request.Plain.find("SIGNATURE"), std::string::npos)
        << "signed with the practice's key: " << request.Plain;
    EXPECT_EQ(FSite.Events, (std::vector<std::string>{"backup", "sending page", "show", "clear",
                                                      "success page", "close timer"}));
    EXPECT_TRUE(FSite.Dialogs.empty());
    const std::vector<std::string> texts = FStatus->Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1: Message sent successfully"),
              texts.end());
  }
  EXPECT_TRUE(FMailer->Sent.empty());
  EXPECT_EQ(FThreads->Registered(), (std::vector<std::string>{"Send Referral", "Send Referral"}));
}

// As the program's window does it: the batch built and signed on the card on a thread of their
// own while the main thread serves its queue.
TEST_F(SendRoadEndToEndTest, BuiltAndSignedAwayFromTheMainThreadOverBothTransports) {
  for (const char* server : {kSendRoadMllpServer, kSendRoadHttpsServer}) {
    SCOPED_TRACE(server);
    UseServer(server);
    TBackgroundSendSite site(FMainThread);
    FillReferralDocument(site);
    site.Document->SetAttachedPDF({"knee.pdf", kSendRoadPDF});
    const std::size_t before = FResponder.Requests().size();
    TReferralSend send(site);
    send.SetSettingsReader([this] { return FSettings; });
    ASSERT_TRUE(SendAndWait(send));
    ASSERT_EQ(FResponder.Requests().size(), before + 1);
    EXPECT_EQ(FResponder.Requests().back().Signer, "Practice Key");
    EXPECT_NE(FResponder.Requests().back().Plain.find("SIGNATURE"), std::string::npos);
    EXPECT_EQ(site.Events, (std::vector<std::string>{"backup", "sending page", "show", "clear",
                                                     "success page", "close timer"}));
    EXPECT_TRUE(site.Dialogs.empty());
    ASSERT_EQ(site.Previewed.size(), 1u);
    EXPECT_EQ(site.Previewed[0].rfind("FHS|", 0), 0u);
    EXPECT_EQ(site.BackgroundThreads.size(), 2u) << "the build and the signature";
    EXPECT_TRUE(site.OffMainCalls.empty());
  }
}

// No token in the machine, the token wait answered: "Send without signature" sends the letter
// unsigned where the settings allow it, and the status says so; elsewhere, and whenever the wait
// is closed (Escape, the close button), nothing goes, the letter stays and the dialog says it was
// not sent.
TEST_F(SendRoadEndToEndTest, WithoutATokenOnlySendWithoutSignatureSendsAndOnlyWhereAllowed) {
  FSettings.AllowPreview = false;
  UseServer(kSendRoadMllpServer);
  const std::string notSent = std::string(kMessageNotSentTryAgain) + "\r\n" + kCauseNoPKIToken;
  struct Case {
    const char* name;
    bool sendWithoutSignature;  // the wait's answer; false: closed
    bool allowUnsigned;
    bool sent;
  };
  const Case cases[] = {
      {"closed, unsigned allowed", false, true, false},
      {"closed, unsigned not allowed", false, false, false},
      {"send without signature, unsigned allowed", true, true, true},
      {"send without signature, unsigned not allowed", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto noToken = MakeRef<TNoTokenSigningServices>([&c] { return c.sendWithoutSignature; });
    SetPKISigningServices(noToken);
    FSettings.AllowUnsigned = c.allowUnsigned;
    FSite.Dialogs.clear();
    FSite.Events.clear();
    const std::size_t statusBefore = FStatus->Texts().size();
    const std::size_t before = FResponder.Requests().size();
    {
      TReferralSend send(FSite);
      send.SetSettingsReader([this] { return FSettings; });
      if (c.sent) {
        ASSERT_TRUE(SendAndWait(send));
      } else {
        EXPECT_FALSE(send.ActSendExecute());
      }
      EXPECT_FALSE(send.SendingReferral());
    }
    EXPECT_EQ(noToken->Waits, 1) << "the token asked for once";
    const std::vector<std::string> all = FStatus->Texts();
    const std::vector<std::string> texts(all.begin() + static_cast<std::ptrdiff_t>(statusBefore),
                                         all.end());
    if (c.sent) {
      ASSERT_EQ(FResponder.Requests().size(), before + 1);
      EXPECT_EQ(FResponder.Requests().back().Plain.find("SIGNATURE"), std::string::npos)
          << "sent unsigned";
      EXPECT_TRUE(FSite.Dialogs.empty());
      EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("1: ") + kSendingUnsigned),
                texts.end())
          << ::testing::PrintToString(texts);
      continue;
    }
    EXPECT_EQ(FResponder.Requests().size(), before) << "nothing sent";
    ASSERT_EQ(FSite.Dialogs.size(), 1u);
    EXPECT_EQ(std::get<0>(FSite.Dialogs[0]), TSendDialogKind::Error);
    EXPECT_EQ(std::get<1>(FSite.Dialogs[0]),
              c.sendWithoutSignature
                  ? std::string(kMessageNotSentTryAgain) + "\r\n" + kSignatureFailed
                  : notSent);
    // The letter never left the window: no sending page, nothing to give back.
    EXPECT_EQ(std::find(FSite.Events.begin(), FSite.Events.end(), "sending page"),
              FSite.Events.end())
        << ::testing::PrintToString(FSite.Events);
    EXPECT_EQ(std::find(texts.begin(), texts.end(), std::string("1: ") + kSendingUnsigned),
              texts.end());
  }
  SetPKISigningServices(nullptr);
}

TEST_F(SendRoadEndToEndTest, FailedSendsGiveTheDocumentBackAndOfferTheReport) {
  const int refused = testnet::RefusedPort();
  testnet::WriteLoopbackMllpServerSettings(*FShared, "RefusedMllp", refused);
  testnet::WriteLoopbackHttpsServerSettings(*FShared, "RefusedHttps", refused);
  auto errorSending = [](const std::string& cause) {
    return std::string(kErrorSendingLater) + "\r\n" + cause + "\r\n" + kOfferErrorReport;
  };
  const std::string notReachable = errorSending("server 127.0.0.1:5610 not reachable");
  const std::string mayBeReceived = std::string(kNoAnswerMayBeReceived) + "\r\n" + kOfferErrorReport;
  const std::string pkiError = std::string(kPKILibraryError) + "\r\n" + kOfferErrorReport;
  struct Case {
    const char* name;
    std::string server;
    testnet::TSealedAnswer answer;
    int delayMs;
    std::string dialog;
    std::string reportPart;
    std::size_t requests;
  };
  const Case cases[] = {
      {"MLLP connection refused", "RefusedMllp", testnet::TSealedAnswer::Accept, 0,
       notReachable, "", 0},
      {"HTTPS connection refused", "RefusedHttps", testnet::TSealedAnswer::Accept, 0,
       notReachable, "", 0},
      {"MLLP no reply within the time-out", kSendRoadMllpServer,
       testnet::TSealedAnswer::Silent, 2500, mayBeReceived, "", 1},
      {"HTTPS closed without a reply", kSendRoadHttpsServer, testnet::TSealedAnswer::Silent, 0,
       mayBeReceived, "", 1},
      {"MLLP error acknowledgement", kSendRoadMllpServer, testnet::TSealedAnswer::Error, 0,
       errorSending("Referrer not registered"), "Referrer not registered", 1},
      {"HTTPS rejection", kSendRoadHttpsServer, testnet::TSealedAnswer::Reject, 0,
       errorSending("Practice suspended"), "Practice suspended", 1},
      {"MLLP reply sealed with a wrong key", kSendRoadMllpServer,
       testnet::TSealedAnswer::WrongKey, 0, pkiError, "", 1},
      {"HTTPS reply sealed with a wrong key", kSendRoadHttpsServer,
       testnet::TSealedAnswer::WrongKey, 0, pkiError, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseServer(c.server);
    FResponder.SetAnswer(c.answer, c.reportPart);
    FResponder.SetDelay(std::chrono::milliseconds(c.delayMs));
    const std::size_t before = FResponder.Requests().size();
    FSite.Events.clear();
    FSite.Dialogs.clear();
    FSite.DialogAnswers = {true};
    FMailer->Sent.clear();
    TReferralSend send(FSite);
    send.SetSettingsReader([this] { return FSettings; });
    ASSERT_TRUE(SendAndWait(send));
    if (c.answer == testnet::TSealedAnswer::Silent && c.server == kSendRoadHttpsServer) {
      // The HTTP client posts once more when a connection ends without a byte of answer, as a
      // stale kept-alive one does; the road itself starts one delivery.
      EXPECT_GE(FResponder.Requests().size(), before + c.requests);
      EXPECT_LE(FResponder.Requests().size(), before + c.requests + 1);
    } else {
      EXPECT_EQ(FResponder.Requests().size(), before + c.requests) << "nothing sent twice";
    }
    ASSERT_EQ(FSite.Dialogs.size(), 1u);
    EXPECT_EQ(std::get<1>(FSite.Dialogs[0]), c.dialog);
    EXPECT_EQ(FSite.Events,
              (std::vector<std::string>{"backup", "sending page", "show", "restore"}))
        << "the document comes back and the fields stay";
    ASSERT_EQ(FMailer->Sent.size(), 1u) << "OK queues the error report";
    EXPECT_NE(FMailer->Sent[0].find("|Halyard Error|"), std::string::npos) << FMailer->Sent[0];
    EXPECT_NE(FMailer->Sent[0].find(c.reportPart), std::string::npos) << FMailer->Sent[0];
    EXPECT_EQ(FSite.Document->Patient()->GetPatient_Name(0)->GetFamilyName(), "Citizen");
  }
  FResponder.SetDelay(std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace halyard
