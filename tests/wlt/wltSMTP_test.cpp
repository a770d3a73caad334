/*
 * Drives the SMTP client against a fake server and tests its reply reader separately. A client
 * test starts a TFakeSmtpSink, points a TSmtpTestClient at it, sends a message made by FillMessage
 * or by QuickSend, and compares the commands and mails the sink recorded. The sink works alongside
 * the test, so a test waits with WaitForMessages before it looks into a delivered mail. TLS cases
 * take their certificates from the shared test PKI, whose root is the one the client trusts. The
 * reply tests call SMTPReadReply and SMTPExpectReply directly, over memory or, for the time
 * bounds, over a connection to a scripted peer.
 */
#include "wlt/wltSMTP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/SysUtils.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/FakeSmtpSink.h"
#include "support/net/ScriptedPeer.h"
#include "support/net/TestPKI.h"
#include "wlt/MemoryTransport.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltSockAddr.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;
using testnet::TFakeSmtpSink;
using testnet::TFamily;
using testnet::TTestPKI;
using testnet::TTlsOptions;

// Each call builds a new store with the shared test root as its single entry, so a server
// certificate from any other issuer has to be refused.
TRef<IwltCertStorage> SmtpTrustedRoot() {
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  store->Add(TX509Cert(TTestPKI::Shared().Root().Cert.get(), nullptr), false);
  return store;
}

// A client for `sink` with the trusted root, its log lines kept.
struct TSmtpTestClient {
  TwltSMTPClient Client;
  std::vector<std::string> Lines;
  explicit TSmtpTestClient(const TFakeSmtpSink& sink) {
    Client.SetHost(sink.Host());
    Client.SetPort(sink.Port());
    Client.SetTimeout(5000);
    Client.SetConnectTimeout(5000);
    Client.SetCACertStorage(SmtpTrustedRoot());
    // The callback keeps this pointer, so the object has to stay where it was constructed and must
    // not be copied or moved.
    Client.SetOnLog([this](TObject&, const std::string& line) { Lines.push_back(line); });
  }
  int LinesWith(const std::string& part) const {
    int n = 0;
    // Adds 1 for each line that contains the text, however often it occurs within that line.
    for (const std::string& line : Lines) n += line.find(part) != std::string::npos;
    return n;
  }
};

void FillMessage(TwltRFC822Message& msg, std::vector<std::string> to) {
  msg.From().SetText("\"Clinic\" <clinic@example.org>");
  msg.SetSubject("Results");
  for (const std::string& address : to) msg.Recipients().Add(address);
  msg.Body().Add("Results are ready.");
}

// A null leaf leaves the certificate to the sink, and the client accepts that one. The sink gets
// the options by pointer, so callers hold them in a variable declared before the sink.
TTlsOptions SinkTls(const testnet::TTestCert* leaf = nullptr) {
  TTlsOptions tls;
  tls.Leaf = leaf;
  tls.Version = 0;
  return tls;
}

class SmtpClient : public ::testing::Test {
 protected:
  TScopedLogFramework Framework;
};

// The client must read all three greeting lines before it speaks, or every later reply would be
// matched to the wrong command. With STARTTLS switched off it greets with HELO. Copy recipients
// get their own "rcpt to" after the main ones, and Send ends with "quit" and a closed connection.
TEST_F(SmtpClient, MultiLineGreetingAndPlainDialogueWithoutStartTLS) {
  TFakeSmtpSink sink;
  sink.SetGreeting({"first line", "second line", "third line"});
  TSmtpTestClient c(sink);
  c.Client.SetUseStartTLS(false);
  TwltRFC822Message msg;
  FillMessage(msg, {"a@example.org"});
  msg.CCList().Add("copy@example.org");
  c.Client.Send(msg);
  // ASSERT, because the at(0) below would throw if no mail had arrived.
  ASSERT_TRUE(sink.WaitForMessages(1, 5s));
  const std::string helo = "HELO " + LocalHostName();
  const std::vector<std::string> expected = {helo,
                                             "mail from: <clinic@example.org>",
                                             "rcpt to: <a@example.org>",
                                             "rcpt to: <copy@example.org>",
                                             "data",
                                             "quit"};
  EXPECT_EQ(sink.Commands(), expected);
  const testnet::TSmtpMessage got = sink.Messages().at(0);
  EXPECT_FALSE(got.Tls);
  EXPECT_EQ(got.From, "clinic@example.org");
  EXPECT_EQ(got.Recipients, (std::vector<std::string>{"a@example.org", "copy@example.org"}));
  EXPECT_NE(got.Data.find("Subject: Results"), std::string::npos);
  EXPECT_NE(got.Data.find("Results are ready."), std::string::npos);
  EXPECT_FALSE(c.Client.Connected());
  EXPECT_TRUE(c.Client.RefusedRecipients().empty());
}

TEST_F(SmtpClient, QuickSendMakesOneMessageFromItsTexts) {
  TFakeSmtpSink sink;
  TSmtpTestClient c(sink);
  c.Client.SetUseStartTLS(false);
  // Emptied so that the check of Host() below proves that QuickSend took the host from its
  // argument and kept it. The port still comes from the constructor.
  c.Client.SetHost("");
  c.Client.QuickSend(sink.Host(), "Quick", "to@example.org", "\"Desk\" <desk@example.org>",
                     "line one\r\nline two");
  ASSERT_TRUE(sink.WaitForMessages(1, 5s));
  EXPECT_EQ(c.Client.Host(), sink.Host());
  const testnet::TSmtpMessage got = sink.Messages().at(0);
  EXPECT_EQ(got.From, "desk@example.org");
  EXPECT_EQ(got.Recipients, std::vector<std::string>{"to@example.org"});
  EXPECT_NE(got.Data.find("Subject: Quick"), std::string::npos);
  EXPECT_NE(got.Data.find("line one\r\nline two\r\n"), std::string::npos);
}

// The client greets a second time after STARTTLS, because the server forgets what was said before
// TLS. Once Send is done, both handlers must be gone; if one stayed, the next Send would start on
// the old TLS layer. Two rounds therefore give the same seven commands twice, over two
// connections.
TEST_F(SmtpClient, StartTLSThenTheDialogueRunsEncryptedAndAgainPlainAfterDisconnect) {
  const TTlsOptions tls = SinkTls();
  TFakeSmtpSink sink(TFamily::IPv4, &tls);
  TSmtpTestClient c(sink);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    TwltRFC822Message msg;
    FillMessage(msg, {"a@example.org"});
    // The second Send starts plain again: a session still in TLS would get 454 for STARTTLS.
    c.Client.Send(msg);
    EXPECT_EQ(c.Client.SSLHandler(), nullptr);
    EXPECT_EQ(c.Client.IOHandler(), nullptr);
    EXPECT_FALSE(c.Client.Connected());
    // The sink counts mails over both rounds, so the number to wait for is the round.
    ASSERT_TRUE(sink.WaitForMessages(static_cast<std::size_t>(round), 5s));
    EXPECT_TRUE(sink.Messages().back().Tls);
  }
  const std::string ehlo = "EHLO " + LocalHostName();
  const std::vector<std::string> once = {
      ehlo,   "STARTTLS", ehlo, "mail from: <clinic@example.org>", "rcpt to: <a@example.org>",
      "data", "quit"};
  std::vector<std::string> expected = once;
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(sink.Commands(), expected);
  EXPECT_EQ(sink.Connections(), 2);
}

TEST_F(SmtpClient, StartTLSRefusedRaisesAndNeverGoesOnInPlainText) {
  TFakeSmtpSink sink;  // no TLS: STARTTLS is answered 454
  TSmtpTestClient c(sink);
  TwltRFC822Message msg;
  FillMessage(msg, {"a@example.org"});
  try {
    c.Client.Send(msg);
    // Without this line the test would pass if Send returned normally.
    ADD_FAILURE() << "Send went on";
  } catch (const EwltProtocolReplyError& e) {
    EXPECT_EQ(e.ReplyErrorCode(), 454);
    EXPECT_EQ(e.Message(), "4.7.0 TLS not available");
  }
  // The list ends at STARTTLS, so neither an address nor any mail text went out unencrypted.
  EXPECT_EQ(sink.Commands(), (std::vector<std::string>{"EHLO " + LocalHostName(), "STARTTLS"}));
  EXPECT_TRUE(c.Client.Connected());  // left open; destroying the client closes it
}

// HELO is the fallback for a refused EHLO, not a first choice. The choice is made afresh after the
// handshake: a server without EHLO sees EHLO, HELO, STARTTLS and then EHLO, HELO again. The first
// row's server would refuse a HELO before TLS, so a client that opened with HELO would fail there.
TEST_F(SmtpClient, StartTLSGreetsWithEhloAndWithHeloOnlyAfterTheServerRefusesEhlo) {
  const std::string ehlo = "EHLO " + LocalHostName();
  const std::string helo = "HELO " + LocalHostName();
  const std::vector<std::string> rest = {"mail from: <clinic@example.org>",
                                         "rcpt to: <a@example.org>", "data", "quit"};
  struct Case {
    const char* Name;
    bool RequireStartTLS;
    // When empty, the sink answers EHLO as usual.
    const char* EhloRefusal;
    std::vector<std::string> Greetings;  // the commands before "mail from"
  };
  const Case cases[] = {
      {"a server that refuses all but EHLO and STARTTLS before TLS", true, "",
       {ehlo, "STARTTLS", ehlo}},
      {"a server that knows no EHLO", false, "502 5.5.2 Error: command not recognized",
       {ehlo, helo, "STARTTLS", ehlo, helo}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    const TTlsOptions tls = SinkTls();
    TFakeSmtpSink sink(TFamily::IPv4, &tls);
    if (k.RequireStartTLS) sink.RequireStartTLS();
    if (*k.EhloRefusal != '\0') sink.RefuseEhlo(k.EhloRefusal);
    TSmtpTestClient c(sink);
    TwltRFC822Message msg;
    FillMessage(msg, {"a@example.org"});
    c.Client.Send(msg);
    ASSERT_TRUE(sink.WaitForMessages(1, 5s));
    EXPECT_TRUE(sink.Messages().at(0).Tls);
    std::vector<std::string> expected = k.Greetings;
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(sink.Commands(), expected);
  }
}

// One refusal does not stop the mail: a and c still get it, and Send returns normally. A caller
// therefore learns about b only from RefusedRecipients() or the log. The reply "550 5.1.1 no such
// user" is split into the code 550 and the text after it.
TEST_F(SmtpClient, RefusedRecipientIsRecordedAndLoggedAndTheOthersGetTheMessage) {
  const TTlsOptions tls = SinkTls();
  TFakeSmtpSink sink(TFamily::IPv4, &tls);
  sink.RefuseRecipient("b@example.org", "550 5.1.1 no such user");
  TSmtpTestClient c(sink);
  TwltRFC822Message msg;
  FillMessage(msg, {"a@example.org", "b@example.org", "c@example.org"});
  c.Client.Send(msg);
  ASSERT_TRUE(sink.WaitForMessages(1, 5s));
  EXPECT_EQ(sink.Messages().at(0).Recipients,
            (std::vector<std::string>{"a@example.org", "c@example.org"}));
  ASSERT_EQ(c.Client.RefusedRecipients().size(), 1u);
  EXPECT_EQ(c.Client.RefusedRecipients()[0].Address, "b@example.org");
  EXPECT_EQ(c.Client.RefusedRecipients()[0].Code, 550);
  EXPECT_EQ(c.Client.RefusedRecipients()[0].Reply, "5.1.1 no such user");
  // Exactly one error entry is expected, with address and code in its message and the server's own
  // text as its value.
  const std::vector<TLoggedCall> refusals =
      Framework.Log().CallsWith(llError, "SMTP recipient refused: ");
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].Message, "SMTP recipient refused: b@example.org (550)");
  EXPECT_EQ(refusals[0].Value, "5.1.1 no such user");
}

// An empty text leaves Sender without an address, and From is used. With "Desk" set, its bare
// address goes into the command instead of the author's.
TEST_F(SmtpClient, EnvelopeSenderIsTheSenderWhenItHasATextElseFrom) {
  struct Case {
    const char* Name;
    const char* Sender;  // Sender's text; empty: none
    const char* MailFrom;
  };
  const Case cases[] = {
      {"no sender: From", "", "mail from: <clinic@example.org>"},
      {"sender given", "\"Desk\" <desk@example.org>", "mail from: <desk@example.org>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TFakeSmtpSink sink;
    TSmtpTestClient c(sink);
    c.Client.SetUseStartTLS(false);
    TwltRFC822Message msg;
    FillMessage(msg, {"a@example.org"});
    msg.Sender().SetText(k.Sender);
    c.Client.Send(msg);
    const std::vector<std::string> commands = sink.Commands();
    // Entry 0 is the greeting and entry 1 the sender, so two commands must exist before the index
    // below is used.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[1], k.MailFrom);
  }
}

// A missing CA store is an error; the client does not go on with an unchecked certificate. The
// exception leaves the connection open, so closing it is up to the caller.
TEST_F(SmtpClient, StartTLSWithoutCAStorageRaisesBeforeAnyHandshake) {
  const TTlsOptions tls = SinkTls();
  TFakeSmtpSink sink(TFamily::IPv4, &tls);
  TSmtpTestClient c(sink);
  c.Client.SetCACertStorage(nullptr);
  TwltRFC822Message msg;
  FillMessage(msg, {"a@example.org"});
  ExpectRaises<EwltException>([&] { c.Client.Send(msg); }, kStartTLSNoCAStorage);
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_EQ(c.LinesWith(".Connect("), 0);  // the TLS transport never started its handshake
  // Nothing was moved under a TLS transport: the plain connection stays as it was.
  EXPECT_EQ(c.Client.SSLHandler(), nullptr);
  EXPECT_EQ(c.Client.IOHandler(), nullptr);
  EXPECT_TRUE(c.Client.Connected());
  c.Client.Disconnect();
  EXPECT_FALSE(c.Client.Connected());
}

// Each leaf fails for one reason, and the exception names host, port, reason and certificate
// subject. The validity in the log and the reason can differ: a self-signed certificate is logged
// as "Self Signed" but refused as "Unknown CA".
TEST_F(SmtpClient, RefusedServerCertificateRaisesItsReasonsAndLogsTheValidityLine) {
  const TTestPKI& pki = TTestPKI::Shared();
  struct Case {
    const char* Name;
    // A reference into the shared PKI, which lives longer than the table.
    const testnet::TTestCert& Leaf;
    const char* Validity;
    const char* Reasons;
  };
  const Case cases[] = {
      {"expired", pki.Expired(), "Invalid", "Expired"},
      {"another name", pki.WrongName(), "Invalid", "Identity Mismatch"},
      {"self-signed", pki.SelfSigned(), "Self Signed", "Unknown CA"},
      {"unknown CA", pki.UnknownCAServer(), "Invalid", "Unknown CA"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    const TTlsOptions tls = SinkTls(&k.Leaf);
    TFakeSmtpSink sink(TFamily::IPv4, &tls);
    TSmtpTestClient c(sink);
    TwltRFC822Message msg;
    FillMessage(msg, {"a@example.org"});
    const std::string subject = X509NameToText(X509_get_subject_name(k.Leaf.Cert.get()));
    ExpectRaises<EElSSLError>(
        [&] { c.Client.Send(msg); },
        Format(kServerCertificateRefused, {sink.Host(), sink.Port(), k.Reasons, subject}));
    EXPECT_TRUE(sink.Messages().empty());
    // Exactly one line each: a second match would mean that the result was logged twice.
    EXPECT_EQ(c.LinesWith("X509 Validity \"" + std::string(k.Validity) + "\""), 1);
    EXPECT_EQ(c.LinesWith(k.Reasons), 1);
  }
}

// Addresses go into commands between "<" and ">", one command to a line, so CR, LF and both
// brackets could end the address or the command early. The check covers recipients, copies and the
// author, and it runs before the client connects.
TEST_F(SmtpClient, AddressesThatCouldBreakACommandAreRefusedBeforeConnecting) {
  struct Case {
    const char* Name;
    const char* To;
    const char* Cc;
    const char* From;
  };
  const Case cases[] = {
      {"LF in a recipient", "a@example.org\nRCPT TO:<x@evil>", "", "clinic@example.org"},
      {"CR in a copy recipient", "a@example.org", "b@exa\rmple.org", "clinic@example.org"},
      {"> in the sender", "a@example.org", "", "clinic@example.org>x"},
      {"< in a recipient", "a<b@example.org", "", "clinic@example.org"},
  };
  TFakeSmtpSink sink;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TSmtpTestClient c(sink);
    c.Client.SetUseStartTLS(false);
    TwltRFC822Message msg;
    msg.From().SetAddress(k.From);
    // Add("") makes an empty entry and SetAddress then fills it, so that the odd characters end up
    // in the address itself and are not read as the syntax around a name.
    msg.Recipients().Add("").SetAddress(k.To);
    if (*k.Cc != '\0') msg.CCList().Add("").SetAddress(k.Cc);
    ExpectRaises<EwltException>([&] { c.Client.Send(msg); }, "Invalid mail address");
    EXPECT_FALSE(c.Client.Connected());
  }
  // One sink serves all rows, so zero connections here covers every one of them.
  EXPECT_EQ(sink.Connections(), 0);
}

// The reply reader on its own: continuation lines, codes, short lines and the end of the stream.
TEST(SmtpReply, ReadsTheLastLineOfAReply) {
  struct Case {
    const char* Name;
    const char* Input;
    int Code;
    const char* Text;
    // What must still be readable after the reply. Taking bytes of the next reply would put the
    // client one answer ahead.
    const char* Unread;
  };
  // A "-" as the fourth character means that more lines follow; anything else ends the reply, even
  // a line as short as "25". Only the last line's text is returned, and it starts after the first
  // blank: "hello there" gives "there", with code 0 because it does not start with a number.
  const Case cases[] = {
      {"one line", "250 Ok\r\n", 250, "Ok", ""},
      {"three-line greeting", "220-a\r\n220-b\r\n220 c ready\r\nNEXT", 220, "c ready", "NEXT"},
      {"code alone", "221\r\n", 221, "", ""},
      {"short line ends the reply", "25\r\n250 x\r\n", 25, "", "250 x\r\n"},
      {"bare LF", "354 go ahead\n", 354, "go ahead", ""},
      {"no number", "hello there\r\n", 0, "there", ""},
      {"last line at the close", "250-a\r\n250 end", 250, "end", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryTransport memory;
    memory.Feed(c.Input, 3);
    // Lets the row without a final line break end at the close of the stream.
    memory.SetEndOfStream(true);
    TwltTextConnection connection;
    connection.SetTransport(&memory);
    std::string text;
    EXPECT_EQ(SMTPReadReply(connection, text), c.Code);
    EXPECT_EQ(text, c.Text);
    std::string rest;
    connection.read(rest, static_cast<int>(std::string(c.Unread).size()));
    EXPECT_EQ(rest, c.Unread);
    connection.SetTransport(nullptr);
  }
}

TEST(SmtpReply, EndOfStreamAndUnexpectedCodesRaise) {
  TMemoryTransport memory;
  // The "-" promises another line that does not come. The end of the stream must then raise,
  // although the code seen so far is the expected 220.
  memory.Feed("220-first\r\n");
  memory.SetEndOfStream(true);
  TwltTextConnection connection;
  connection.SetTransport(&memory);
  ExpectRaises<EwltTextSocketEOF>([&] { SMTPExpectReply(connection, 220); },
                                  "end of file on SMTP connection.");
  TMemoryTransport second;
  second.Feed("554 5.7.1 go away\r\n");
  connection.SetTransport(&second);
  try {
    SMTPExpectReply(connection, 220);
    ADD_FAILURE() << "no exception";
  } catch (const EwltProtocolReplyError& e) {
    EXPECT_EQ(e.ReplyErrorCode(), 554);
    EXPECT_EQ(e.Message(), "5.7.1 go away");
  }
  // second was declared after connection and is destroyed before it, so the connection must let go
  // of it first.
  connection.SetTransport(nullptr);
}

// A server that sends a reply without end, or too slowly: the reader stops at its bounds.
TEST(SmtpReply, AReplyEndsAtItsLineByteAndTimeBounds) {
  auto lines = [](int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
  };
  struct Case {
    const char* Name;
    std::string Bytes;
    // Piece and PauseMs set the pace of the peer. The line "220-x" with its CRLF is 7 bytes, so
    // pieces of 7 with a pause of 100 ms deliver one line at a time.
    std::size_t Piece;
    int PauseMs;
    const char* Error;  // empty: the reply is read, with code 220 and text "end"
  };
  // The line bound counts continuation lines: 1,000 of them and the final line pass, one more
  // fails. For the byte bound, 600 lines of 126 bytes make 75,600, over 65,536 while still under
  // the line bound. The slow peer needs about 3 seconds for its 30 lines; each line comes in good
  // time, so only a limit on the whole reply stops it.
  const Case cases[] = {
      {"1,000 continuation lines", lines(1000, "220-x\r\n") + "220 end\r\n", 0, 0, ""},
      {"1,001 continuation lines", lines(1001, "220-x\r\n") + "220 end\r\n", 0, 0,
       "SMTP reply of more than 1000 lines"},
      {"more than 64 KiB in lines", lines(600, "220-" + std::string(120, 'x') + "\r\n"), 0, 0,
       "SMTP reply longer than 65536 bytes"},
      {"one line without end", "220 " + std::string(70000, 'x'), 0, 0,
       "SMTP reply longer than 65536 bytes"},
      {"a line every 100 ms", lines(30, "220-x\r\n") + "220 end\r\n", 7, 100,
       "No complete SMTP reply within 1000 ms"},
      {"silent after a first line", "220-x\r\n", 0, 0, "No complete SMTP reply within 1000 ms"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // After its bytes the peer stays silent and does not close, so the reader has to stop at its
    // own bound and not at the end of the stream.
    testnet::TScriptedPeer peer(
        {testnet::Send(k.Bytes, k.Piece, k.PauseMs), testnet::Silent(4000)});
    TwltTCPClientSession session;
    session.SetHost(peer.Host());
    session.SetPort(peer.Port());
    session.SetConnectTimeout(5000);
    session.Connect();
    std::string text;
    const auto started = std::chrono::steady_clock::now();
    if (*k.Error == '\0') {
      EXPECT_EQ(SMTPReadReply(*session.Sess(), text, 1000ms), 220);
      EXPECT_EQ(text, "end");
    } else {
      try {
        SMTPReadReply(*session.Sess(), text, 1000ms);
        ADD_FAILURE() << "the reply was read";
      } catch (const EwltProtocolReplyError& e) {
        EXPECT_EQ(e.Message(), k.Error);
        // The exception carries the code read so far, here 220, even though the reply was not
        // complete. A code that looks like success therefore does not mean that the reply was
        // accepted.
        EXPECT_EQ(e.ReplyErrorCode(), 220);
      }
    }
    // Leaves room above the limit of 1000 ms but stays below the 3 seconds of the slow peer, so a
    // reader that waited for the whole reply would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
    session.Disconnect();
    peer.Stop();
  }
}

}  // namespace
}  // namespace halyard
