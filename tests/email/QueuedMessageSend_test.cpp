// The sending attempt of a queued e-mail: configuration checks, connection failures and the port
// they choose, header values refused before sending, and the failure policy (file rewritten,
// redirection to the fallback destination, setting aside as ".FAILED").
#include <gtest/gtest.h>

#include <filesystem>

#include "EmailFixture.h"
#include "email/QueuedMessage.h"
#include "platform/TempFiles.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/FakeSmtpSink.h"
#include "support/net/TestPKI.h"
#include "tcp/TcpExceptions.h"
#include "util/UtilExceptions.h"
#include "wlt/wltCertStorage.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFallbackHost = "mail.fallback.test";
constexpr const char* kFallbackAdmin = "fallback@admin.test";

int ClosedPort() {
  testnet::TFakeHttpServer gone;
  return gone.Port();
}

class QueuedMessageSend : public EmailTest {
 protected:
  void SetUp() override {
    EmailTest::SetUp();
    // The configured host is not the provider's: failing mail leaves it for the fallback.
    SetSetting("EMAIL", "SMTPHOST", "mail.configured.test");
    SetSetting("EMAIL", "FALLBACK_SMTPHOST", kFallbackHost);
    SetSetting("EMAIL", "FALLBACK_ADMIN", kFallbackAdmin);
  }
  ScopedFolder Folder;
};

// A message whose every attempt fails the way a refused connection does.
class TFailingMessage : public TBaseMessage {
 public:
  int Attempts = 0;
  void SendMessage() override {
    ++Attempts;
    throw EHL7RoutingExternalError("Could not connect to the mail server: " + Mailserver);
  }
};

TEST_F(QueuedMessageSend, PortAlternatesForTheFallbackHostEveryThreeFailures) {
  TBaseMessage message;
  message.SmtpPort = 1025;
  message.FallbackSmtpPort = 3125;
  const int fallbackPorts[] = {1025, 1025, 1025, 3125, 3125, 3125, 1025, 1025, 1025, 3125};
  for (int failures = 0; failures < 10; ++failures) {
    SCOPED_TRACE(failures);
    message.ConnectFailures = failures;
    message.Mailserver = kFallbackHost;
    EXPECT_EQ(message.SmtpPortForAttempt(), fallbackPorts[failures]);
    message.Mailserver = "mail.other.test";
    EXPECT_EQ(message.SmtpPortForAttempt(), 1025);
  }
}

TEST_F(QueuedMessageSend, InsufficientConfiguration) {
  struct Case {
    const char* Name;
    const char* Server;
    std::vector<std::string> To;
  };
  const Case cases[] = {
      {"no server", "", {"a@b.test"}},
      {"blank server", "  ", {"a@b.test"}},
      {"no recipient", "127.0.0.1", {}},
      {"a blank recipient sorts first", "127.0.0.1", {"a@b.test", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBaseMessage message;
    message.Mailserver = c.Server;
    message.SetMailTo(c.To);
    ExpectRaises<EHL7RoutingInsufficientConfiguration>(
        [&] { message.SendMessage(); }, "There are insufficient parameters setup to send emails");
  }
}

TEST_F(QueuedMessageSend, ConnectFailureIsCountedAndHeadersAreCheckedFirst) {
  TBaseMessage message;
  message.Mailserver = "127.0.0.1";
  message.SmtpPort = ClosedPort();
  message.SetMailTo({"a@b.test"});
  ExpectRaises<EHL7RoutingExternalError>([&] { message.SendMessage(); },
                                         "Could not connect to the mail server: 127.0.0.1");
  EXPECT_EQ(message.ConnectFailures, 1);
  EXPECT_FALSE(message.MessageSent);

  const std::string unsafe[] = {"Hi\r\nBcc: x@evil.test", "line\nbreak", std::string("nul\0x", 5)};
  for (const std::string& subject : unsafe) {
    SCOPED_TRACE(subject.size());
    message.Subject = subject;
    EXPECT_THROW(message.SendMessage(), EInvalidEMailHeader);
    EXPECT_EQ(message.ConnectFailures, 1) << "no connection tried";
  }
  message.Subject = "fine";
  message.MessageHeaders = {"X-Note: a\r\nb"};
  EXPECT_THROW(message.SendMessage(), EInvalidEMailHeader);
}

TEST_F(QueuedMessageSend, XmlReportThatFailsToUploadIsAnExternalError) {
  SetSetting("EMAIL", "ADMIN_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
  TBaseMessage message;
  message.MessageBody = std::string("Automated XML Send\r\n") + kXMLReportMarker;
  message.SetAttachment(0, "<r/>");
  ExpectRaises<EHL7RoutingExternalError>([&] { message.SendMessage(); },
                                         "Failed send to REST Service");
}

TEST_F(QueuedMessageSend, FailurePolicy) {
  const std::string path = Folder.Path() + "/00000001-7.HL7";
  TFailingMessage message;
  message.Mailserver = "mail.clinic.test";
  message.SetMailTo({"b@clinic.test", "a@clinic.test"});
  message.SetMailCC({"cc@clinic.test"});
  message.SetAttachment(0, "log");
  message.PersistFile = path;
  message.CreationDate = 1000.0;
  message.Clock = [] { return 1005.9; };  // five whole days
  message.SaveToFile(path);

  for (int attempt = 1; attempt <= 5; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_THROW(message.ExecuteInThread(), EHL7RoutingExternalError);
    TBaseMessage stored;
    stored.LoadFromFile(path);
    EXPECT_EQ(stored.FailCount, attempt);
    EXPECT_EQ(stored.Mailserver, "mail.clinic.test");
  }

  // The sixth failure redirects, with a note of the original settings.
  EXPECT_THROW(message.ExecuteInThread(), EHL7RoutingExternalError);
  TBaseMessage stored;
  stored.LoadFromFile(path);
  EXPECT_EQ(stored.FailCount, 6);
  EXPECT_EQ(stored.Mailserver, kFallbackHost);
  EXPECT_EQ(stored.MailTo(), std::vector<std::string>{kFallbackAdmin});
  EXPECT_EQ(stored.MailCC(), std::vector<std::string>{"cc@clinic.test"});
  ASSERT_EQ(stored.AttachmentCount(), 2u);
  EXPECT_EQ(stored.GetAttachment(0), "log");
  EXPECT_EQ(stored.GetAttachment(1),
            "EMail sender has Changed original settings!\r\n"
            "Original MailTo: a@clinic.test\r\nb@clinic.test\r\n\r\n"
            "Original MailServer: mail.clinic.test\r\n"
            "CopiesTo: cc@clinic.test\r\n\r\n");

  // Already at the fallback: no second note. More than 10 failures but not more than 5 whole
  // days: still raised.
  for (int attempt = 7; attempt <= 11; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_THROW(message.ExecuteInThread(), EHL7RoutingExternalError);
  }
  EXPECT_EQ(message.AttachmentCount(), 2u);
  EXPECT_TRUE(fs::exists(path));

  // Six whole days: set aside, and the attempt returns normally.
  message.Clock = [] { return 1006.0; };
  EXPECT_NO_THROW(message.ExecuteInThread());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(Folder.Path() + "/00000001-7.FAILED"));
  EXPECT_EQ(message.FailCount, 12);
  EXPECT_EQ(message.Attempts, 12);
}

TEST_F(QueuedMessageSend, SendsByStartTLSWithHeadersCopiesAndNamedAttachments) {
  testnet::TTlsOptions tls;
  tls.Version = 0;
  testnet::TFakeSmtpSink sink(testnet::TFamily::IPv4, &tls);
  TBaseMessage message;
  message.Mailserver = "127.0.0.1";
  message.SmtpPort = sink.Port();
  message.TrustedCAs = [] {
    TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
    store->Add(TX509Cert(testnet::TTestPKI::Shared().Root().Cert.get(), nullptr), false);
    return store;
  };
  message.MailFrom = "client@clinic.test";
  message.Subject = "Weekly";
  message.MessageBody = "See attached.";
  message.SetMailTo({"b@clinic.test", "a@clinic.test"});
  message.SetMailCC({"cc@clinic.test"});
  message.MessageHeaders = {"X-Priority: 1", "x-snp-storedoutboundname: "};
  message.SetAttachment(0, "first");
  message.SetAttachment(2, "third");
  message.SetAttachmentFileNames(2, "third.txt");
  message.ConnectFailures = 2;
  message.SendMessage();
  EXPECT_TRUE(message.MessageSent);
  EXPECT_EQ(message.ConnectFailures, 0);
  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
  const testnet::TSmtpMessage sent = sink.Messages().at(0);
  EXPECT_TRUE(sent.Tls);
  EXPECT_EQ(sent.From, "client@clinic.test");
  EXPECT_EQ(sent.Recipients,
            (std::vector<std::string>{"a@clinic.test", "b@clinic.test", "cc@clinic.test"}));
  EXPECT_NE(sent.Data.find("X-Priority: 1\r\n"), std::string::npos);
  // The stored-outbound-name line gets the first attachment's temporary file name.
  const std::size_t stored = sent.Data.find("x-snp-storedoutboundname: 0");
  ASSERT_NE(stored, std::string::npos) << sent.Data;
  const std::size_t nameStart = stored + std::string("x-snp-storedoutboundname: ").size();
  const std::string tempName = sent.Data.substr(nameStart, sent.Data.find("\r\n", stored) - nameStart);
  EXPECT_EQ(fs::path(tempName).extension(), ".HL7");
  EXPECT_NE(sent.Data.find("Subject: Weekly"), std::string::npos);
  EXPECT_NE(sent.Data.find("Cc: <cc@clinic.test>"), std::string::npos);
  EXPECT_NE(sent.Data.find("filename=\"third.txt\"\r\n\r\nthird="), std::string::npos);
  EXPECT_EQ(sent.Data.find("Bcc"), std::string::npos);
  // Both attachments travel (the hole at 1 gives none); their temporary files are gone.
  EXPECT_NE(sent.Data.find("Zmlyc3Q="), std::string::npos);
  EXPECT_FALSE(fs::exists(GetLocalTempDirectory() + "/" + tempName));
}

TEST_F(QueuedMessageSend, SentMessageDeletesItsFile) {
  class TSentMessage : public TBaseMessage {
   public:
    void SendMessage() override {}
  } message;
  message.PersistFile = Folder.Path() + "/00000002-7.HL7";
  message.SaveToFile(message.PersistFile);
  message.ExecuteInThread();
  EXPECT_TRUE(message.MessageSent);
  EXPECT_EQ(message.FailCount, 0);
  EXPECT_FALSE(fs::exists(message.PersistFile));
}

}  // namespace
}  // namespace halyard
