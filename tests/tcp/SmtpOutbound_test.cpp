// The outbound SMTP dialogue against the loopback SMTP sink and scripted peers: what goes on the
// wire, refused recipients, transparency of "." lines, the errors and their texts, and envelope
// values that could smuggle commands.
#include <gtest/gtest.h>

#include "core/StringList.h"
#include "support/TestHelpers.h"
#include "support/net/FakeSmtpSink.h"
#include "support/net/Loopback.h"
#include "support/net/ScriptedPeer.h"
#include "tcp/SmtpOutbound.h"

namespace halyard {
namespace {

using namespace testnet;

// Long enough for a loopback answer on a loaded machine, short enough for the time-out cases.
std::chrono::milliseconds ShortWait() {
  // The 300 ms base is multiplied by the common test scale, so one factor stretches these waits on
  // a slow machine. A pause scripted for a connection that uses this wait must stay below it.
  return std::chrono::milliseconds(300) * TestTimeouts::Scale();
}

struct TLog {
  std::vector<std::pair<std::string, std::uint16_t>> Lines;
  TLogHandler Handler() {
    // The lambda captures this, so the TLog must stay in place and alive for as long as a
    // connection can call the handler.
    return [this](const std::string& message, std::uint16_t level) {
      Lines.emplace_back(message, level);
    };
  }
  // Keeps the level 2 lines in the order they were logged. The commands themselves are logged at
  // level 4, as the first test shows, and drop out here.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const auto& [line, level] : Lines)
      if (level == 2) errors.push_back(line);
    return errors;
  }
};

TEST(SmtpOutboundTest, SendsTheDialogueAsGiven) {
  TFakeSmtpSink sink;
  TSmtpOutbound smtp("127.0.0.1", sink.Port());
  ASSERT_TRUE(smtp.Connected()) << smtp.LastErrorMsg();
  TLog log;
  smtp.SetLogHandler(log.Handler(), "smtp");
  EXPECT_TRUE(smtp.SendMail("Subject: x\r\n\r\nbody", "<sender@a.example>", "rcpt@b.example"));
  // SendMail runs the dialogue from HELO to QUIT and leaves the connection closed, so each test
  // here sends one message per object.
  EXPECT_FALSE(smtp.Connected());
  EXPECT_EQ(sink.Commands(), (std::vector<std::string>{"HELO mail.quandrel.example",
                                                       "MAIL FROM: <sender@a.example>",
                                                       "RCPT TO: rcpt@b.example", "DATA", "QUIT"}));
  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
  // The text was given without a closing line end; "body" arrives as "body\r\n" because the final
  // "." has to stand on a line of its own.
  EXPECT_EQ(sink.Messages()[0].Data, "Subject: x\r\n\r\nbody\r\n");
  EXPECT_TRUE(log.Errors().empty());
  ASSERT_GE(log.Lines.size(), 2u);
  // The handler is set after the constructor has already taken the greeting, so the first logged
  // line is the HELO command and not the server's 220 line.
  EXPECT_EQ(log.Lines[0], (std::pair<std::string, std::uint16_t>{"smtp C->S: HELO mail.quandrel.example", 4}));
  EXPECT_EQ(log.Lines[1].first.substr(0, 16), "smtp S->C: 250 f");
}

TEST(SmtpOutboundTest, HeloNameIsTrimmedAndBlankGivesLocalhost) {
  struct Case {
    std::string value;
    std::string command;
  } cases[] = {{"   ", "HELO localhost"}, {"", "HELO localhost"}, {" relay.example ", "HELO relay.example"}};
  // Setting a blank name differs from setting none: without SetHeloID the first test sees a full
  // host name after HELO, while "   " is trimmed to nothing and becomes localhost.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.command);
    TFakeSmtpSink sink;
    TSmtpOutbound smtp("127.0.0.1", sink.Port());
    smtp.SetHeloID(test.value);
    EXPECT_TRUE(smtp.SendMail("x", "a@a.example", "b@b.example"));
    EXPECT_EQ(sink.Commands().at(0), test.command);
  }
}

TEST(SmtpOutboundTest, RefusedRecipientOfSeveralLeavesItsErrorAndTheOthersGetTheMessage) {
  TFakeSmtpSink sink;
  sink.RefuseRecipient("gone@b.example", "550 5.1.1 no such user");
  TSmtpOutbound smtp("127.0.0.1", sink.Port());
  TLog log;
  smtp.SetLogHandler(log.Handler(), "smtp");
  TStringList recipients;
  recipients.Add("<one@b.example>");
  // The empty entry leaves no trace: neither a recipient at the sink nor an error in the log.
  recipients.Add("");
  recipients.Add("<gone@b.example>");
  recipients.Add("<two@b.example>");
  // One accepted recipient is enough for a true result, so the refusal of another shows only in
  // the log.
  EXPECT_TRUE(smtp.SendMail("hello", "a@a.example", recipients));
  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
  EXPECT_EQ(sink.Messages()[0].Recipients,
            (std::vector<std::string>{"one@b.example", "two@b.example"}));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{
                              "smtp ERROR:[TOutboundConnection]: SendMail error: 550 5.1.1 no such user"});
}

TEST(SmtpOutboundTest, AllRecipientsRefusedSendsNoData) {
  TFakeSmtpSink sink;
  sink.RefuseRecipient("gone@b.example", "550 5.1.1 no such user");
  TSmtpOutbound smtp("127.0.0.1", sink.Port());
  TStringList recipients;
  recipients.Add("<gone@b.example>");
  // With no recipient left the result is false and DATA must not be sent, but the connection is
  // still closed as after a success.
  EXPECT_FALSE(smtp.SendMail("hello", "a@a.example", recipients));
  EXPECT_EQ(smtp.LastErrorMsg(), "[TOutboundConnection]: SendMail error: 550 5.1.1 no such user");
  const std::vector<std::string> commands = sink.Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "DATA"), 0);
  EXPECT_FALSE(smtp.Connected());
}

// The data is brought to CRLF line ends, a "." at the start of a line is doubled, and a missing
// last line end is added. So "a\n.\nb" travels as "a", "..", "b" on three lines, and the sink
// takes the extra dot off again. Empty data stays empty and gets no line end.
TEST(SmtpOutboundTest, DotLinesAndLoneLineEndsArriveIntact) {
  struct Case {
    const char* what;
    std::string data;
    std::string delivered;  // after the sink's dot-unstuffing
  } cases[] = {
      {"single dot line", "first\r\n.\r\nlast\r\n", "first\r\n.\r\nlast\r\n"},
      {"leading dots", ".one\r\n..two", ".one\r\n..two\r\n"},
      {"lone LF around a dot cannot end the data early", "a\n.\nb", "a\r\n.\r\nb\r\n"},
      {"lone CR", "a\r.\rb", "a\r\n.\r\nb\r\n"},
      {"empty", "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TFakeSmtpSink sink;
    TSmtpOutbound smtp("127.0.0.1", sink.Port());
    EXPECT_TRUE(smtp.SendMail(test.data, "a@a.example", "b@b.example")) << smtp.LastErrorMsg();
    ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
    // A "." line sent undoubled would end the data early, and the rest of the text would be read
    // as commands, possibly as a second message.
    EXPECT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].Data, test.delivered);
  }
}

// The HELO name, the sender and the whole recipient list are checked before the first command. In
// the third row only the second recipient is bad, and still not even HELO reaches the sink. That
// row gives its length, 11 characters plus the NUL and "x" making 13, so that the text is not cut
// at the NUL.
TEST(SmtpOutboundTest, EnvelopeValuesWithLineBreaksAreRefusedBeforeAnythingIsSent) {
  struct Case {
    std::string helo;
    std::string from;
    std::vector<std::string> to;
    std::string error;
  } cases[] = {
      {"", "a@a.example\r\nRCPT TO: <x@evil.example>", {"b@b.example"},
       "Invalid e-mail header value: a@a.example\\r\\nRCPT TO: <x@evil.example>"},
      {"", "a@a.example", {"b@b.example\nDATA"}, "Invalid e-mail header value: b@b.example\\nDATA"},
      {"", "a@a.example", {"b@b.example", std::string("c@c.example\0x", 13)},
       "Invalid e-mail header value: c@c.example\\0x"},
      {"relay\rMAIL", "a@a.example", {"b@b.example"}, "Invalid e-mail header value: relay\\rMAIL"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.error);
    TFakeSmtpSink sink;
    TSmtpOutbound smtp("127.0.0.1", sink.Port());
    // An empty helo means "leave the default". Passing it on would set the name to localhost
    // instead.
    if (!test.helo.empty()) smtp.SetHeloID(test.helo);
    TStringList recipients;
    for (const std::string& to : test.to) recipients.Add(to);
    // Rows with one recipient go through the overload that takes a string, the row with two
    // through the list, so both paths have to refuse.
    const bool sent = test.to.size() == 1 ? smtp.SendMail("x", test.from, test.to[0])
                                          : smtp.SendMail("x", test.from, recipients);
    EXPECT_FALSE(sent);
    EXPECT_EQ(smtp.LastErrorMsg(), "[TOutboundConnection]: " + test.error);
    EXPECT_FALSE(smtp.Connected());
    EXPECT_TRUE(sink.Commands().empty());
  }
}

TEST(SmtpOutboundTest, GreetingOtherThan220FailsTheConnection) {
  TScriptedPeer peer({Send("421 4.3.2 Service not available\r\n"), ExpectClose()});
  TSmtpOutbound smtp("127.0.0.1", peer.Port());
  // The constructor itself reads the greeting and reports a bad one through Connected() and
  // LastErrorMsg() instead of throwing. A later SendMail on such an object just returns false.
  EXPECT_FALSE(smtp.Connected());
  EXPECT_EQ(smtp.LastErrorMsg(),
            "[TOutboundConnection]: SendMail error: 421 4.3.2 Service not available");
  EXPECT_FALSE(smtp.SendMail("x", "a@a.example", "b@b.example"));
  EXPECT_TRUE(peer.WaitFinished(TestTimeouts::Short())) << peer.Failure();
}

TEST(SmtpOutboundTest, ReplyArrivingInPiecesIsReadWhole) {
  // The greeting has three lines and breaks off in the middle of the second. If the part before
  // the pause were taken for the whole, the remainder would be read as the answer to HELO and each
  // later reply would be matched to the wrong command. ExpectBytes(6) covers the data "x\r\n" and
  // the closing ".\r\n", 3 bytes each.
  TScriptedPeer peer({Send("220-first line\r\n220-second", 0), Pause(100),
                      Send(" line\r\n220 ready\r\n"), ExpectLine(), Send("250 ok\r\n"),
                      ExpectLine(), Send("250 ok\r\n"), ExpectLine(), Send("250 ok\r\n"),
                      ExpectLine(), Send("354 go\r\n"), ExpectBytes(6), Send("250 queued\r\n"),
                      ExpectLine(), Send("221 bye\r\n"), ExpectClose()});
  TSmtpOutbound smtp("127.0.0.1", peer.Port());
  ASSERT_TRUE(smtp.Connected()) << smtp.LastErrorMsg();
  EXPECT_TRUE(smtp.SendMail("x", "a@a.example", "b@b.example")) << smtp.LastErrorMsg();
  EXPECT_TRUE(peer.WaitFinished(TestTimeouts::Short())) << peer.Failure();
}

TEST(SmtpOutboundTest, FailuresGiveTheirTexts) {
  TUnansweredPort unanswered;
  struct Case {
    const char* what;
    std::string host;
    int port;
    std::string error;
  } cases[] = {
      {"port 0", "127.0.0.1", 0, "[TOutboundConnection]: Cannot use port number 0"},
      {"refused", "127.0.0.1", RefusedPort(), "[TOutboundConnection]: Connect failed (Winsock error 10061)"},
      {"no answer to connect", "127.0.0.1", unanswered.Port(),
       "[TOutboundConnection]: Connect failed (Winsock error 10060)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The wait bounds the connect as well as the reads, which keeps the unanswered port from
    // holding the test for the system's own time-out.
    TSmtpOutbound smtp(test.host, test.port, ShortWait());
    EXPECT_FALSE(smtp.Connected());
    EXPECT_EQ(smtp.LastErrorMsg(), test.error);
  }
  TSmtpOutbound unknown("no-such-host.invalid", 25, ShortWait());
  // rfind with position 0 can match only at the start, so this is a prefix test. It stops after
  // "110" and leaves the last digits of the Winsock code open.
  EXPECT_EQ(unknown.LastErrorMsg().rfind("[TOutboundConnection]: Unknown/Invalid host: no-such-host.invalid (Winsock error 110", 0), 0u)
      << unknown.LastErrorMsg();
}

TEST(SmtpOutboundTest, SilentServerTimesOut) {
  {
    TScriptedPeer peer({Silent()});
    TSmtpOutbound smtp("127.0.0.1", peer.Port(), ShortWait());
    EXPECT_FALSE(smtp.Connected());
    EXPECT_EQ(smtp.LastErrorMsg(),
              "[TOutboundConnection]: Timed out reading socket (Winsock error 10060)");
    peer.Stop();
  }
  {
    TScriptedPeer peer({Send("220 ready\r\n"), ExpectLine(), Silent()});
    TSmtpOutbound smtp("127.0.0.1", peer.Port(), ShortWait());
    TLog log;
    smtp.SetLogHandler(log.Handler(), "smtp");
    EXPECT_FALSE(smtp.SendMail("x", "a@a.example", "b@b.example"));
    // A time-out in the middle of the dialogue logs two errors, first the failed read and then the
    // time-out. LastErrorMsg() alone would not show the pair.
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{
                  "smtp ERROR:[TOutboundConnection]: Error reading socket (Winsock error 10060)",
                  "smtp ERROR:[TOutboundConnection]: Timed out reading socket (Winsock error 10060)"}));
    peer.Stop();
  }
  {
    TScriptedPeer peer({Send("220 ready\r\n"), ExpectLine(), Close()});
    TSmtpOutbound smtp("127.0.0.1", peer.Port(), ShortWait());
    EXPECT_FALSE(smtp.SendMail("x", "a@a.example", "b@b.example"));
    // The peer closed the connection in an orderly way, so there is no Winsock error to report and
    // the text ends without a code.
    EXPECT_EQ(smtp.LastErrorMsg(), "[TOutboundConnection]: Timed out reading socket");
  }
}

TEST(OutboundConnectionTest, ReadLineTakesUpToEachCrlf) {
  // The pause splits the CRLF after "def", so the reader has to hold the CR back until the LF
  // arrives. "xyz" has no line end and is handed out once the peer closes; after that ReadLine
  // gives an empty string.
  TScriptedPeer peer({Send("abc\r\ndef\r"), Pause(50), Send("\nxyz"), Close()});
  TOutboundConnection connection("127.0.0.1", peer.Port(), ShortWait());
  ASSERT_TRUE(connection.Connected()) << connection.LastErrorMsg();
  EXPECT_EQ(connection.ReadLine(), "abc\r\n");
  EXPECT_EQ(connection.ReadLine(), "def\r\n");
  EXPECT_EQ(connection.ReadLine(), "xyz");
  EXPECT_EQ(connection.ReadLine(), "");
}

// The code is taken only from three leading digits, otherwise it is 500; "+25" and "$1F" are
// refused although a lenient number conversion might take them. Completeness is judged apart from
// the code: the last line must have its line end and must not carry the "-" of a continued reply.
// So "250 no line end" has code 250 but is incomplete, and "\n" is complete with code 500.
TEST(SmtpReplyTextTest, CodesAndCompleteness) {
  struct Case {
    std::string reply;
    int code;
    bool complete;
  } cases[] = {
      {"250 ok\r\n", 250, true},
      {"250-first\r\n", 250, false},
      {"250-first\r\n250 last\r\n", 250, true},
      {"250 no line end", 250, false},
      {"+25 sign\r\n", 500, true},
      {"$1F hex\r\n", 500, true},
      {"25", 500, false},
      {"\n", 500, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.reply);
    EXPECT_EQ(SmtpReplyCode(test.reply), test.code);
    EXPECT_EQ(SmtpReplyComplete(test.reply), test.complete);
  }
}

}  // namespace
}  // namespace halyard
