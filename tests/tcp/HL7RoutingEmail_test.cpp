/*
 * Sends mail through THL7RoutingEmail to SMTP and DNS servers that run inside the test, and
 * compares the message text, the SMTP commands, the DNS questions and the log lines that result.
 * The helpers build the options first, since the email receives them when it is made, and then set
 * sender, recipient and relay. With a relay the mail goes straight to it; with an empty one the
 * hosts come from DNS or from the MailHosts callback. Refused input must raise before the sink has
 * seen a command, so many tests end by checking that its command list is empty.
 */
#include "tcp/HL7RoutingEmail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/FakeDnsServer.h"
#include "support/net/FakeSmtpSink.h"
#include "support/net/ScriptedPeer.h"
#include "tcp/EMailHeaderValue.h"
#include "util/UtilExceptions.h"
#include "util/ebMailUtils.h"

namespace halyard {
namespace {

using testnet::TFakeDnsReply;
using testnet::TFakeDnsServer;
using testnet::TFakeSmtpSink;
using testnet::TScriptedPeer;
using testnet::Send;
using testnet::ExpectClose;

// The date is part of the expected texts, so it has to be fixed; TestOptions() hands it to the
// email in place of the clock.
constexpr const char* kDate = "Fri, 18 Dec 2026 10:00:00 +1000";
constexpr const char* kSender = "alice@sender.example";
constexpr const char* kRecipient = "bob@clinic.example";
// The boundary between the parts of the attachment form. In the message each part starts with two
// hyphens and this text, and the closing line has two more hyphens at its end.
const std::string kB = "======================_8414339==_";

// Options that reach only the test's own servers: no system DNS servers, short waits, a fixed date.
TRoutingEmailOptions TestOptions(int smtpPort) {
  TRoutingEmailOptions options;
  options.SmtpPort = smtpPort;
  options.DnsServers.ResolvConf = "/nonexistent/resolv.conf";
  options.SmtpReceiveTimeout = TestTimeouts::Short();
  // Returns a fresh string on each call, so every send from the same options carries the same Date
  // line.
  options.DateText = [] { return std::string(kDate); };
  return options;
}

TRef<THL7RoutingEmail> MakeEmail(const TRoutingEmailOptions& options, const std::string& relay) {
  auto email = MakeRef<THL7RoutingEmail>(options);
  email->SetSender(kSender);
  email->SetRecipient(kRecipient);
  // An empty relay clears the setting, and the email then has to look the mail hosts up.
  email->SetFixedMailServerIP(relay);
  return email;
}

TRef<THL7RoutingEmail> MakeEmail(int smtpPort, const std::string& relay = "127.0.0.1") {
  return MakeEmail(TestOptions(smtpPort), relay);
}

// One that asks `dns` (as its DNSOverride) for the mail hosts unless a relay is given.
TRef<THL7RoutingEmail> MakeEmailWithDns(int smtpPort, const TFakeDnsServer& dns,
                                        const std::string& relay) {
  auto options = TestOptions(smtpPort);
  // SetDNSOverride() takes an address without a port, so the fake server's port travels in the
  // options and must be set before the email is made.
  options.DnsOverridePort = dns.Port();
  auto email = MakeEmail(options, relay);
  email->SetDNSOverride("127.0.0.1");
  return email;
}

// Counts lines that contain the text, so a line that has it twice counts once.
int CountWith(const TStringList& list, const std::string& part) {
  int count = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (list[i].find(part) != std::string::npos) ++count;
  return count;
}

// Each send form writes its own RFC 822 text, which reaches the relay unchanged.
TEST(HL7RoutingEmailTest, WritesTheTextOfEachSendForm) {
  const std::string from = "From: \"alice@sender.example\" <alice@sender.example>\r\n";
  const std::string to = "To: \"bob@clinic.example\" <bob@clinic.example>\r\n";
  const std::string returnPath = "Return-Path: <alice@sender.example>\r\n";
  const std::string subject = "Subject: Encrypted Medical Data\r\n";
  const std::string date = std::string("Date: ") + kDate + "\r\n";
  // An empty subject or reply-to leaves the email to fill in its own: the default subject, and the
  // sender's address for the Return-Path.
  struct Case {
    const char* name;
    std::string subject;
    std::string replyTo;
    std::function<void(THL7RoutingEmail&)> send;
    std::string expected;
  };
  // The order and the set of header lines differ between the forms, which is why each text is
  // written out in full. Return-Path follows the reply-to address when one is set, but the generic
  // and patient forms have no such line. A body without a final CRLF gets one, and "abc\r\n" does
  // not get a second. An empty content type leaves out the X-Content-Type line.
  const Case cases[] = {
      {"attachment", "", "",
       [](THL7RoutingEmail& e) {
         // The ten bytes of this text become the sixteen base64 characters of the attachment part,
         // while the readable part above it holds fixed words.
         e.SendEncryptedTextAsAttachment("MSH|^~\\&|x", "msg.hl7", "application/x-hl7");
       },
       returnPath + from + subject + to + "Content-Type: multipart/mixed;\r\n  boundary=\"" + kB +
           "\"\r\nMIME-Version: 1.0\r\nX-SNP-Content: Attachment\r\n" + date + "\r\n--" + kB +
           "\r\nContent-Type: text/plain; charset=us-ascii;\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\nData is an Attachment\r\n\r\n--" +
           kB + "\r\nContent-Type: application/x-hl7; name=\"msg.hl7\"\r\n"
           "Content-Disposition: attachment; filename=\"msg.hl7\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\nTVNIfF5+XCZ8eA==\r\n--" + kB + "--\r\n"},
      {"body with content type, subject and reply-to", "Results", "replies@sender.example",
       [](THL7RoutingEmail& e) { e.SendEncryptedTextInBody("-----BEGIN-----", "pgp"); },
       "Return-Path: <replies@sender.example>\r\n" + from + "Subject: Results\r\n" + to +
           "Content-Type: text/plain; charset=us-ascii\r\nX-Content-Type: pgp;\r\n"
           "Content-Transfer-Encoding: 7bit\r\nX-SNP-Content: Body\r\n" + date +
           "\r\n-----BEGIN-----\r\n"},
      {"body ending in CRLF, no content type", "", "",
       [](THL7RoutingEmail& e) { e.SendEncryptedTextInBody("abc\r\n", ""); },
       returnPath + from + subject + to +
           "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n"
           "X-SNP-Content: Body\r\n" + date + "\r\nabc\r\n"},
      {"encryption key", "", "",
       [](THL7RoutingEmail& e) { e.SendEncryptionKey("KEY", "key/type"); },
       returnPath + from + subject + to +
           "Content-Type: text/plain; charset=us-ascii\r\nX-Content-Type: key/type;\r\n"
           "Content-Transfer-Encoding: 7bit\r\nX-SNP-Content: Body\r\n" + date + "\r\nKEY\r\n"},
      {"PKCS message", "", "",
       [](THL7RoutingEmail& e) { e.SendPKCSMessageasMIME("abc"); },
       returnPath + from + subject + to + "MIME-Version: 1.0\r\n" + date +
           "Content-Type: application/pkcs7-mime; smime-type=\"enveloped-data\"; "
           "filename=\"smime.p7m\"\r\nContent-Disposition: attachment;\r\n"
           "  filename=\"smime.p7m\"\r\nContent-Transfer-Encoding: base64\r\n\r\nYWJj\r\n"},
      {"generic", "Note", "ignored@sender.example",
       [](THL7RoutingEmail& e) { e.SendGeneric("text/plain", "Hello\r\n"); },
       to + "MIME-Version: 1.0\r\n" + from + "Subject: Note\r\n" + date +
           "Content-Type: text/plain; charset=\"us-ascii\"\r\n\r\nHello\r\n"},
      {"patient challenge", "", "",
       [](THL7RoutingEmail& e) { e.SendPatientChallenge("<p>Hi</p>\r\n"); },
       to + "MIME-Version: 1.0\r\n" + from + subject + date +
           "Content-Type: text/html; charset=\"us-ascii\"\r\n\r\n<p>Hi</p>\r\n"},
      {"MIME message as given", "", "",
       [](THL7RoutingEmail& e) { e.SendMIMEMessage("Subject: own\r\n\r\nbody\r\n"); },
       "Subject: own\r\n\r\nbody\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sink for each case, so Commands() holds a single session.
    TFakeSmtpSink sink;
    auto email = MakeEmail(sink.Port());
    email->SetSubject(c.subject);
    email->SetReplyTo(c.replyTo);
    c.send(*email);
    // DataText() is what the email built and message.Data what arrived, so comparing both with the
    // same text tells a wrong message from one that was altered on the way.
    EXPECT_EQ(email->DataText(), c.expected);
    // An ASSERT, because the next line takes the first message and there may be none.
    ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
    const auto message = sink.Messages()[0];
    EXPECT_EQ(message.Data, c.expected);
    // The same five commands serve all the forms. No HELO name was set, so the first one shows the
    // default.
    EXPECT_EQ(sink.Commands(),
              (std::vector<std::string>{"HELO mail.quandrel.example",
                                        "MAIL FROM: alice@sender.example",
                                        "RCPT TO: bob@clinic.example", "DATA", "QUIT"}));
  }
}

TEST(HL7RoutingEmailTest, ReadAccessorsFillInSubjectAndReplyTo) {
  THL7RoutingEmail email;
  email.SetSender(kSender);
  EXPECT_EQ(email.Subject(), "Encrypted Medical Data");
  // The fall-back is supplied by the getter: nothing was set, yet the sender's address comes back.
  // A value set later takes its place.
  EXPECT_EQ(email.ReplyTo(), kSender);
  email.SetSubject("S");
  email.SetReplyTo("r@x.example");
  EXPECT_EQ(email.Subject(), "S");
  EXPECT_EQ(email.ReplyTo(), "r@x.example");
}

TEST(HL7RoutingEmailTest, ShortBodyIsNotSent) {
  TFakeSmtpSink sink;
  auto email = MakeEmail(sink.Port());
  // Two characters are too few for a body, be they letters or a bare CRLF. The call returns
  // without an exception, builds no text and opens no session, whereas the three characters of
  // "KEY" are sent in the test of the send forms.
  email->SendEncryptedTextInBody("ab", "");
  email->SendEncryptionKey("\r\n", "");
  EXPECT_TRUE(email->DataText().empty());
  EXPECT_TRUE(sink.Commands().empty());
}

TEST(HL7RoutingEmailTest, SettersOfServerAddresses) {
  struct Case {
    std::string value;
    std::string dnsOverride;  // after SetDNSOverride on "10.0.0.9"
    std::string relay;        // after SetFixedMailServerIP on "10.0.0.9"
  };
  const Case cases[] = {
      {"10.1.2.3", "10.1.2.3", "10.1.2.3"},
      {"localhost", "10.0.0.9", "127.0.0.1"},
      {"bad..name", "10.0.0.9", "10.0.0.9"},  // neither an address nor a name that resolves
      {"", "10.0.0.9", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    THL7RoutingEmail email;
    // A known address goes in first, so that a value that was kept can be told from one that was
    // cleared.
    email.SetDNSOverride("10.0.0.9");
    email.SetDNSOverride(c.value);
    EXPECT_EQ(email.DNSOverride(), c.dnsOverride);
    email.SetFixedMailServerIP("10.0.0.9");
    // A name that does not resolve raises, and the relay is read after the catch to show that the
    // earlier address is still there.
    try {
      email.SetFixedMailServerIP(c.value);
    } catch (const EHostResolveError& e) {
      EXPECT_EQ(e.Message(), "HostNameToAddr (" + c.value + ")");
    }
    EXPECT_EQ(email.FixedMailServerIP(), c.relay);
  }
}

// A relay is used as it stands: the DNS server set is never asked.
TEST(HL7RoutingEmailTest, FixedRelayMakesNoDnsQuery) {
  // It is set as the DNS override and would record any question, so its empty list shows that the
  // relay made a look-up needless.
  TFakeDnsServer dns;
  TFakeSmtpSink sink;
  auto email = MakeEmailWithDns(sink.Port(), dns, "127.0.0.1");
  email->SendEncryptedTextInBody("payload", "");
  EXPECT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
  EXPECT_TRUE(dns.Questions().empty());
}

TEST(HL7RoutingEmailTest, MailHostOnLoopbackOnlyGivesNoMXRecord) {
  TFakeDnsServer dns;
  TFakeDnsReply mx;
  // The mail host exists but has a loopback address, which the look-up leaves out. Both questions
  // are asked, no host remains, and the error names the recipient rather than the domain.
  mx.Answers = {{"clinic.example", 15, "10 mx.clinic.example"}};
  dns.Script("clinic.example", 15, mx);
  TFakeDnsReply address;
  address.Answers = {{"mx.clinic.example", 1, "127.0.0.1"}};
  dns.Script("mx.clinic.example", 1, address);
  TFakeSmtpSink sink;
  auto email = MakeEmailWithDns(sink.Port(), dns, "");
  ExpectRaises<EHL7RoutingException>([&] { email->SendEncryptedTextInBody("payload", ""); },
                                     "Could not get a MX record for bob@clinic.example");
  EXPECT_EQ(dns.Questions(),
            (std::vector<std::string>{"clinic.example/15", "mx.clinic.example/1"}));
  // The sink listens on that very address, so a missing loopback check would show up here as a
  // session.
  EXPECT_TRUE(sink.Commands().empty());
}

// Hosts that refuse the connection are passed over; their failures are logged but do not turn
// the delivery into an error, and a second send starts with a log of its own.
TEST(HL7RoutingEmailTest, DeliversThroughTheFirstHostThatAnswers) {
  TScopedLogFramework framework;
  TFakeSmtpSink sink;  // listens on 127.0.0.1 only: ::1 at its port refuses
  // The callback takes the place of the DNS look-up. Its hosts are used as given, loopback
  // included, which lets the test choose both the order and the failures.
  auto options = TestOptions(sink.Port());
  std::vector<std::string> domains;
  options.MailHosts = [&](const std::string& domain, TStringList& hosts) {
    domains.push_back(domain);
    hosts.Add("::1");
    hosts.Add("::1");
    hosts.Add("127.0.0.1");
  };
  auto email = MakeEmail(options, "");
  email->SendEncryptedTextInBody("first", "");
  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
  // The callback is asked once, with the part of the recipient's address after the at sign.
  EXPECT_EQ(domains, std::vector<std::string>{"clinic.example"});
  // The email's own list keeps one of the two refusals, while the framework's log has both.
  EXPECT_EQ(CountWith(email->LogList(), "smtp ERROR:"), 1);  // the second host's
  EXPECT_EQ(framework.Log().CallsWith(llError, "SMTP connection failed").size(), 2u);
  EXPECT_FALSE(framework.Log().CallsWith(llInfo, "Retry SMTP: ::1").empty());
  EXPECT_FALSE(framework.Log().CallsWith(llInfo, "Email send").empty());

  email->SendEncryptedTextInBody("second", "");
  // The sink counts over both sends, so two messages are awaited. The email's log holds a single
  // HELO afterwards because the second send began with an empty list.
  ASSERT_TRUE(sink.WaitForMessages(2, TestTimeouts::Short()));
  EXPECT_EQ(CountWith(email->LogList(), "C->S: HELO"), 1);
  for (int i = 0; i < email->LogList().Count(); ++i) {
    SCOPED_TRACE(email->LogList()[i]);
    // A line with "ERROR:" has level 2 and the others level 4. LogLevel() and LogList() share
    // their indexes, so they must grow and be cleared together.
    EXPECT_EQ(email->LogLevel(i), email->LogList()[i].find("ERROR:") == std::string::npos ? 4 : 2);
  }
}

TEST(HL7RoutingEmailTest, FailuresOfTheSession) {
  struct Case {
    const char* name;
    std::function<void(TFakeSmtpSink&)> prepare;
    bool listening;
    std::string prefix;
  };
  // An unreachable server and a refused recipient are told apart by the start of the text. Only
  // the start is compared for both, which leaves the rest of the message free.
  const Case cases[] = {
      {"nothing listens", [](TFakeSmtpSink&) {}, false, "Could not connect to SMTP server"},
      // The sink keeps the path after "RCPT TO:" as it stands, the blank included.
      {"recipient refused",
       [](TFakeSmtpSink& s) {
         s.RefuseRecipient(std::string(" ") + kRecipient, "550 5.1.1 no such user");
       },
       true, "FAILED Email Send: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeSmtpSink sink;
    c.prepare(sink);
    int port = sink.Port();
    if (!c.listening) {
      // The port is taken while the first sink still holds its own, so the two differ. Leaving the
      // block closes this one, and its number is then used for a connection that must fail.
      TFakeSmtpSink gone;  // a port of the loopback that nothing listens on any more
      port = gone.Port();
    }
    auto email = MakeEmail(port);
    ExpectRaisesPrefix<EHL7RoutingException>([&] { email->SendEncryptedTextInBody("body", ""); },
                                             c.prefix);
    // A recipient refused at RCPT TO ends the session before any message text is accepted.
    EXPECT_TRUE(sink.Messages().empty());
  }
}

TEST(HL7RoutingEmailTest, GreetingOtherThan220IsNoConnection) {
  // The server can be reached but greets with 421, and the email reports this with the same text
  // as a server that is not there. The script ends by expecting the client to close the
  // connection.
  TScriptedPeer peer({Send("421 4.3.2 Service not available\r\n"), ExpectClose()});
  auto email = MakeEmail(peer.Port());
  ExpectRaises<EHL7RoutingException>([&] { email->SendEncryptedTextInBody("body", ""); },
                                     "Could not connect to SMTP server");
  // Waits until the peer's script has run to its end, which shows that the email closed the
  // connection after the greeting; on failure the peer says which step was missed.
  EXPECT_TRUE(peer.WaitFinished(TestTimeouts::Short())) << peer.Failure();
}

TEST(HL7RoutingEmailTest, ImplausibleAddressesAreRefusedWithAStatusText) {
  struct Case {
    std::string sender;
    std::string recipient;
    std::string error;
    std::string status;
  };
  // The first case lacks an at sign and the second has no dot in its domain. The exception and the
  // status text word the same fault differently, so both are listed.
  const Case cases[] = {
      {"not-an-address", kRecipient, "Invalid sender address: not-an-address",
       "0: Sender Email Address Invalid: \"not-an-address\""},
      {kSender, "bob@x", "Invalid recipient: bob@x",
       "0: Invalid Recipient EMail Address: \"bob@x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto status = MakeRef<TStatusTexts>();
    TTestServices services;
    services.StatusManager = status;
    // The framework is started with a status manager of the case's own and stopped at the end of
    // the loop body, so the texts of one case do not reach the next.
    StartTestFramework(services);
    TFakeSmtpSink sink;
    auto email = MakeEmail(sink.Port());
    // Replaces the plausible addresses that MakeEmail() has set; in each case one of the two stays
    // valid.
    email->SetSender(c.sender);
    email->SetRecipient(c.recipient);
    ExpectRaises<EHL7RoutingException>([&] { email->SendMIMEMessage("x\r\n"); }, c.error);
    // Exactly one text is expected, so a refused address must not be reported twice.
    EXPECT_EQ(status->Texts(), std::vector<std::string>{c.status});
    EXPECT_TRUE(sink.Commands().empty());
    StopTestFramework();
  }
}

// A header value may not start a line of its own: the message is refused before anything is
// sent.
TEST(HL7RoutingEmailTest, HeaderValuesWithLineBreaksAreRefused) {
  struct Case {
    const char* name;
    std::string value;
    std::function<void(THL7RoutingEmail&, const std::string&)> send;
  };
  // Between them the values hold CR with LF, LF alone, CR alone and a zero byte, in each of the
  // places where a caller's text enters a header line. The zero byte needs the explicit length of
  // 5, or the string would end after "pgp".
  const Case cases[] = {
      {"subject", "Hi\r\nBcc: eve@evil.example",
       [](THL7RoutingEmail& e, const std::string& v) {
         // The setter and the send both run inside ExpectRaises, so the test accepts a refusal
         // from either.
         e.SetSubject(v);
         e.SendEncryptedTextInBody("body", "");
       }},
      {"reply-to", "r@x.example\nX: y",
       [](THL7RoutingEmail& e, const std::string& v) {
         e.SetReplyTo(v);
         e.SendPKCSMessageasMIME("abc");
       }},
      {"content type", std::string("pgp\0x", 5),
       [](THL7RoutingEmail& e, const std::string& v) { e.SendEncryptionKey("key", v); }},
      {"attachment name", "a.hl7\r",
       [](THL7RoutingEmail& e, const std::string& v) {
         e.SendEncryptedTextAsAttachment("body", v, "application/x-hl7");
       }},
      {"MIME type", "text/html\nBcc: eve@evil.example",
       [](THL7RoutingEmail& e, const std::string& v) { e.SendGeneric(v, "body"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeSmtpSink sink;
    auto email = MakeEmail(sink.Port());
    ExpectRaises<EHL7RoutingException>([&] { c.send(*email, c.value); },
                                       InvalidEMailHeaderText(c.value));
    // Not even HELO was sent, so the check comes before the connection and not while the text is
    // being written.
    EXPECT_TRUE(sink.Commands().empty());
  }
}

TEST(HL7RoutingEmailTest, HeloNameIsTheOneSet) {
  TFakeSmtpSink sink;
  auto email = MakeEmail(sink.Port());
  // Set after the email was made and before the send, when the name is put into the HELO command.
  email->SetHeloID("mail.other.example");
  email->SendMIMEMessage("x\r\n");
  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
  EXPECT_EQ(sink.Messages()[0].Helo, "mail.other.example");
}

TEST(HL7RoutingEmailTest, EmptyMessagesFailTheConsistencyCheck) {
  TFakeSmtpSink sink;
  auto email = MakeEmail(sink.Port());
  // An empty message raises EAssertionFailed, not EHL7RoutingException as a refused address does,
  // and it is not passed over silently like a body that is too short.
  ExpectRaisesPrefix<EAssertionFailed>([&] { email->SendPKCSMessageasMIME(""); },
                                       "PKCS message is empty");
  ExpectRaisesPrefix<EAssertionFailed>([&] { email->SendMIMEMessage(""); },
                                       "E-mail data text is empty");
  EXPECT_TRUE(sink.Commands().empty());
}

TEST(HL7RoutingEmailTest, DomainIsTheTextAfterTheFirstAt) {
  EXPECT_EQ(EmailDomain("a@b.example"), "b.example");
  // The split is at the first at sign, so a second one stays in the domain. Without any, the
  // domain is empty.
  EXPECT_EQ(EmailDomain("a@b@c.example"), "b@c.example");
  EXPECT_EQ(EmailDomain("nobody"), "");
}

}  // namespace
}  // namespace halyard
