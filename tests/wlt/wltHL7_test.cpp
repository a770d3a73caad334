#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/TestHelpers.h"
#include "support/net/ScriptedPeer.h"
#include "wlt/MemoryTransport.h"
#include "wlt/WltExceptions.h"
#include "wlt/WltLogRecorder.h"
#include "wlt/wltIdHL7.h"

namespace halyard {
namespace {

namespace peer = testnet;
using namespace std::chrono_literals;

const std::string kVT = "\x0B";
const std::string kFSCR = "\x1C\x0D";
const std::string kAckBlock = "\x0B\x06\x1C\x0D";
const std::string kNakBlock = "\x0B\x15\x1C\x0D";
const std::string kRequest = "MSH|^~\\&|HALYARD|\rPID|1||12345\tX\r";

std::string Frame(const std::string& payload) {
  return kVT + payload + kFSCR;
}

// A text connection over a memory transport: what the listener reads and writes.
struct MllpOverMemory {
  MllpOverMemory() { Connection.SetTransport(&Memory); }
  TMemoryTransport Memory;
  TwltTextConnection Connection;
};

// A client component connected to a scripted peer.
struct MllpClient {
  explicit MllpClient(const peer::TScriptedPeer& server) {
    Client.SetIsListener(false);
    Client.SetCommunicationMode(THL7CommunicationMode::cmSynchronous);
    Client.SetAddress(server.Host());
    Client.SetPort(server.Port());
  }
  void Start() {
    Client.Start();
    ASSERT_EQ(Client.Status(), THL7ClientStatus::isConnected);
  }
  TidHL7 Client;
};

TEST(WltHL7, FrameWriteChecksThePayloadAndFramesItInOneSend) {
  struct Case {
    const char* Name;
    std::string Payload;
    std::string Error;  // empty: sent
  } cases[] = {
      {"segments, CR and tab", kRequest, ""},
      {"2000 bytes", std::string(2000, 'a'), ""},
      {"high bytes", "caf\xE9\xFF", ""},
      {"empty", "", "empty payload."},
      {"line feed", "MSH|\nPID", "invalid char in payload at position 5 (0x0A)."},
      {"NUL first", std::string(1, '\0') + "x", "invalid char in payload at position 1 (0x00)."},
      {"end byte", "ab\x1C", "invalid char in payload at position 3 (0x1C)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MllpOverMemory t;
    if (c.Error.empty()) {
      MLLPWriteFrame(t.Connection, c.Payload);
      EXPECT_EQ(t.Memory.Output(), Frame(c.Payload));
      EXPECT_EQ(t.Memory.Output().size(), c.Payload.size() + 3);
      EXPECT_EQ(t.Memory.Sends(), 1);
    } else {
      ExpectRaises<EHL7BadPayload>([&] { MLLPWriteFrame(t.Connection, c.Payload); }, c.Error);
      EXPECT_EQ(t.Memory.Output(), "");
    }
  }
  MllpOverMemory shortWrite;
  shortWrite.Memory.SetSendRoom(2);
  ExpectRaises<EHL7IncompleteSend>([&] { MLLPWriteFrame(shortWrite.Connection, "abc"); },
                                   "message send incomplete. (Expected: 6 Sent: 2)");
}

TEST(WltHL7, FrameReadOverMemory) {
  const std::string big(3000, 'b');
  struct Case {
    const char* Name;
    std::string Input;
    int Piece;
    int MaxFrameSize;
    bool Result;
    std::string Payload;
    std::string Unread;
  } cases[] = {
      {"plain", Frame("MSH|1"), 0, 1000, true, "MSH|1", ""},
      {"longer than 1024, in pieces", Frame(big), 7, kMLLPDefaultMaxFrameSize, true, big, ""},
      {"start byte inside is data", Frame("a" + kVT + "b"), 0, 1000, true, "a\x0B" "b", ""},
      {"stops after the trailer", Frame("one") + Frame("two"), 0, 1000, true, "one",
       Frame("two")},
      {"empty frame", Frame(""), 0, 1000, false, "", ""},
      {"wrong start byte", "xMSH" + kFSCR, 0, 1000, false, "", "MSH" + kFSCR},
      {"no CR after the end byte", kVT + "abc\x1CX", 0, 1000, false, "", ""},
      {"exactly the limit", Frame("12345678"), 0, 8, true, "12345678", ""},
      {"one over the limit", Frame("123456789"), 0, 8, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScopedWltLog log;
    MllpOverMemory t;
    t.Memory.Feed(c.Input, c.Piece);
    std::string payload = "stale";
    EXPECT_EQ(MLLPReadFrame(t.Connection, 0, c.MaxFrameSize, payload), c.Result);
    EXPECT_EQ(payload, c.Payload);
    std::string rest;
    t.Connection.read(rest, static_cast<int>(c.Unread.size()));
    if (!c.Unread.empty()) {
      EXPECT_EQ(rest, c.Unread);
    }
    EXPECT_EQ(log->Count("MLLP frame exceeds 8 bytes"), std::string(c.Name) == "one over the limit");
  }
  for (const std::string& input : {std::string(), kVT + "abc", kVT + "abc\x1C"}) {
    SCOPED_TRACE(input.size());
    MllpOverMemory t;
    t.Memory.Feed(input);
    std::string payload;
    ExpectRaises<EwltSocketEOF>([&] { MLLPReadFrame(t.Connection, 0, 1000, payload); },
                                "Unable to read byte from socket");
  }
}

TEST(WltHL7, AckReadTakesExactlyFourBytesThroughTheBuffer) {
  struct Case {
    const char* Name;
    std::string Input;
    int Piece;
    bool Acknowledged;
    std::string Error;
  } cases[] = {
      {"ACK", kAckBlock, 0, true, ""},
      {"NAK", kNakBlock, 0, false, ""},
      {"ACK a byte at a time", kAckBlock, 1, true, ""},
      {"ACK with a frame behind it", kAckBlock + Frame("reply"), 0, true, ""},
      {"three bytes", "\x0B\x06\x1C", 0, false,
       "bad ACK/NAK message length. (Expected: 4 Received: 3)"},
      {"nothing", "", 0, false, "bad ACK/NAK message length. (Expected: 4 Received: 0)"},
      {"other block", "\x0B\x07\x1C\x0D", 0, false, "bad ACK/NAK message received."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MllpOverMemory t;
    t.Memory.Feed(c.Input, c.Piece);
    if (c.Error.empty()) {
      EXPECT_EQ(MLLPReadAck(t.Connection, 0), c.Acknowledged);
      std::string payload;
      if (c.Input.size() > 4) {
        EXPECT_TRUE(MLLPReadFrame(t.Connection, 0, 100, payload));
        EXPECT_EQ(payload, "reply");
      }
    } else {
      ExpectRaises<EHL7CommunicationError>([&] { MLLPReadAck(t.Connection, 0); }, c.Error);
    }
  }
  MllpOverMemory t;
  MLLPWriteAck(t.Connection, true);
  MLLPWriteAck(t.Connection, false);
  EXPECT_EQ(t.Memory.Output(), kAckBlock + kNakBlock);
}

TEST(WltHL7, NewComponentIsAStoppedListenerWithRoleDefaults) {
  TidHL7 mllp;
  EXPECT_TRUE(mllp.IsListener());
  EXPECT_EQ(mllp.Status(), THL7ClientStatus::isStopped);
  EXPECT_EQ(mllp.CommunicationMode(), THL7CommunicationMode::cmUnknown);
  EXPECT_FALSE(mllp.HandleAckNak());
  EXPECT_FALSE(mllp.Connected());
  EXPECT_EQ(mllp.RecvTimeout(), 0);
  EXPECT_EQ(mllp.MaxFrameSize(), 64 * 1024 * 1024);
  mllp.SetIsListener(false);
  EXPECT_EQ(mllp.RecvTimeout(), 60000);
  mllp.SetRecvTimeout(0);
  EXPECT_EQ(mllp.RecvTimeout(), 0);
  for (int bad : {0, -1}) {
    SCOPED_TRACE(bad);
    ExpectRaises<EwltHL7>([&] { mllp.SetMaxFrameSize(bad); },
                          "MLLP frame size limit must be at least 1 byte (got " +
                              std::to_string(bad) + ")");
  }
  EXPECT_EQ(mllp.MaxFrameSize(), 64 * 1024 * 1024);
}

TEST(WltHL7, ClientStartAgainstAClosedPortEndsNotConnected) {
  int port = 0;
  {
    peer::TScriptedPeer closed({});
    port = closed.Port();
    closed.Stop();
  }
  TidHL7 mllp;
  mllp.SetIsListener(false);
  mllp.SetAddress("127.0.0.1");
  mllp.SetPort(port);
  EXPECT_NO_THROW(mllp.Start());
  EXPECT_EQ(mllp.Status(), THL7ClientStatus::isNotConnected);
  EXPECT_FALSE(mllp.Going());
}

// One request against a scripted peer: the reply, whether the exchange completed and whether the
// connection is still there to be reused.
TEST(WltHL7, SynchronousSendAgainstScriptedPeers) {
  const std::string big(2000, 'r');
  struct Case {
    const char* Name;
    std::vector<peer::TPeerStep> Reply;
    int MaxFrameSize;
    int RecvTimeout;
    std::string Response;
  } cases[] = {
      {"reply", {peer::Send(Frame("MSA|AA"))}, 0, -1, "MSA|AA"},
      {"2000-byte reply in pieces", {peer::Send(Frame(big), 300, 5)}, 0, -1, big},
      {"start byte inside", {peer::Send(Frame("a" + kVT + "b"))}, 0, -1, "a\x0B" "b"},
      {"empty frame", {peer::Send(Frame(""))}, 0, -1, ""},
      {"end byte then not CR", {peer::Send(kVT + "abc\x1CX")}, 0, -1, ""},
      {"wrong start byte", {peer::Send("MSA" + kFSCR)}, 0, -1, ""},
      {"oversize", {peer::Send(Frame(std::string(100, 'o')))}, 64, -1, ""},
      {"silent peer", {peer::Silent(500)}, 0, 200, ""},
      {"late half of a reply", {peer::Send(kVT + "MSA"), peer::Pause(600), peer::Send("|AA" + kFSCR)},
       0, 200, ""},
      // Every byte comes well within the time-out, the whole frame does not.
      {"trickling reply", {peer::Send(Frame(std::string(60, 't')), 1, 40)}, 0, 300, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<peer::TPeerStep> script{peer::ExpectBytes(kRequest.size() + 3)};
    script.insert(script.end(), c.Reply.begin(), c.Reply.end());
    peer::TScriptedPeer server(script);
    MllpClient m(server);
    if (c.MaxFrameSize > 0) m.Client.SetMaxFrameSize(c.MaxFrameSize);
    if (c.RecvTimeout >= 0) m.Client.SetRecvTimeout(c.RecvTimeout);
    m.Start();
    std::string response = "stale";
    auto began = std::chrono::steady_clock::now();
    m.Client.SynchronousSend(kRequest, response);
    EXPECT_LT(std::chrono::steady_clock::now() - began, TestTimeouts::Short());
    EXPECT_EQ(response, c.Response);
    bool completed = !c.Response.empty();
    EXPECT_EQ(m.Client.LastSendCompleted(), completed);
    EXPECT_EQ(m.Client.Going(), completed);
    EXPECT_EQ(m.Client.Status(),
              completed ? THL7ClientStatus::isConnected : THL7ClientStatus::isUnusable);
    EXPECT_TRUE(server.WaitFinished(TestTimeouts::Short()));
    EXPECT_EQ(server.Expected().at(0), Frame(kRequest));
  }
}

TEST(WltHL7, SynchronousSendRaisesAtEndOfStreamAndForBadPayloads) {
  peer::TScriptedPeer server({peer::ExpectBytes(kRequest.size() + 3), peer::Send(kVT + "MSA"),
                              peer::Close()});
  MllpClient m(server);
  m.Start();
  std::string response;
  ExpectRaises<EwltSocketEOF>([&] { m.Client.SynchronousSend(kRequest, response); },
                              "Unable to read byte from socket");
  EXPECT_FALSE(m.Client.LastSendCompleted());
  ExpectRaises<EHL7BadPayload>([&] { m.Client.SynchronousSend("a\nb", response); },
                               "invalid char in payload at position 2 (0x0A).");
  EXPECT_FALSE(m.Client.LastSendCompleted());
}

TEST(WltHL7, SynchronousSendWithCommitAcknowledgements) {
  struct Case {
    const char* Name;
    std::vector<peer::TPeerStep> Reply;
    std::vector<bool> Acknowledgements;
    std::string Response;
    std::string Error;
  } cases[] = {
      {"ACK and reply in one send", {peer::Send(kAckBlock + Frame("MSA|AA"))}, {true}, "MSA|AA",
       ""},
      {"split ACK", {peer::Send(kAckBlock, 1, 20), peer::Send(Frame("MSA|AA"))}, {true}, "MSA|AA",
       ""},
      {"NAK is reported, not raised", {peer::Send(kNakBlock + Frame("MSA|AE"))}, {false}, "MSA|AE",
       ""},
      {"empty reply frame is still acknowledged", {peer::Send(kAckBlock + Frame(""))}, {true}, "",
       ""},
      {"three bytes then close", {peer::Send("\x0B\x06\x1C"), peer::Close()}, {}, "",
       "bad ACK/NAK message length. (Expected: 4 Received: 3)"},
      {"bad block", {peer::Send("\x0B\x06\x06\x0D")}, {}, "", "bad ACK/NAK message received."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<peer::TPeerStep> script{peer::ExpectBytes(kRequest.size() + 3)};
    script.insert(script.end(), c.Reply.begin(), c.Reply.end());
    if (c.Error.empty()) script.push_back(peer::ExpectBytes(4));
    peer::TScriptedPeer server(script);
    MllpClient m(server);
    m.Client.SetHandleAckNak(true);
    std::vector<bool> seen;
    m.Client.OnAcknowledge = [&](TwltHL7_MLLP&, TwltConnection&, bool acknowledged) {
      seen.push_back(acknowledged);
    };
    m.Start();
    std::string response;
    if (c.Error.empty()) {
      m.Client.SynchronousSend(kRequest, response);
      EXPECT_EQ(m.Client.LastSendCompleted(), !c.Response.empty());
      EXPECT_EQ(m.Client.Going(), !c.Response.empty());
      EXPECT_TRUE(server.WaitFinished(TestTimeouts::Short()));
      EXPECT_EQ(server.Expected().back(), kAckBlock);
    } else {
      ExpectRaises<EHL7CommunicationError>([&] { m.Client.SynchronousSend(kRequest, response); },
                                           c.Error);
      EXPECT_FALSE(m.Client.LastSendCompleted());
    }
    EXPECT_EQ(response, c.Response);
    EXPECT_EQ(seen, c.Acknowledgements);
  }
}

// Two exchanges on one connection: the second reply is not mistaken for the first.
TEST(WltHL7, ClientReusesACompletedConnection) {
  peer::TScriptedPeer server({peer::ExpectBytes(kRequest.size() + 3), peer::Send(Frame("one")),
                              peer::ExpectBytes(6), peer::Send(Frame("two")), peer::ExpectClose()});
  MllpClient m(server);
  m.Start();
  std::string response;
  m.Client.SynchronousSend(kRequest, response);
  EXPECT_EQ(response, "one");
  m.Client.SynchronousSend("abc", response);
  EXPECT_EQ(response, "two");
  m.Client.Stop();
  EXPECT_EQ(m.Client.Status(), THL7ClientStatus::isStopped);
  EXPECT_TRUE(server.WaitFinished(TestTimeouts::Short()));
}

// The listener's dialogue on one accepted connection, driven over memory.
TEST(WltHL7, ServeConnectionAnswersEachFrameUntilOneFails) {
  struct Case {
    const char* Name;
    bool AckNak;
    std::string Input;
    std::string Output;
    std::vector<std::string> Messages;
    std::vector<bool> Acknowledgements;
    bool EndOfStream;  // the session ends on the end of the stream, which raises
  } cases[] = {
      {"two frames, then a bad one ends the session", false,
       Frame("first") + Frame("skip") + Frame("third") + "junk", Frame("FIRST") + Frame("THIRD"),
       {"first", "skip", "third"}, {}, false},
      {"reply kept from the previous handled frame", false, Frame("keep") + Frame("keep"),
       Frame("KEEP") + Frame("KEEP"), {"keep", "keep"}, {}, true},
      {"commit acknowledgements", true, Frame("first") + kAckBlock + Frame("skip") + Frame("x"),
       kAckBlock + Frame("FIRST") + kNakBlock + kAckBlock + Frame("X"), {"first", "skip", "x"},
       {true}, false},
      {"Windows-1252 both ways", false, Frame("caf\xE9"), Frame("CAF\xC9"), {"caf\xC3\xA9"}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TidHL7 listener;
    listener.SetHandleAckNak(c.AckNak);
    std::vector<std::string> messages;
    std::vector<bool> acknowledgements;
    listener.OnReceiveMessage = [&](TwltHL7_MLLP& sender, TwltConnection&, const std::string& msg,
                                    bool& handled, std::string& reply) {
      EXPECT_EQ(&sender, &listener);
      messages.push_back(msg);
      if (msg == "skip") return;
      handled = true;
      if (msg == "keep" && !reply.empty()) return;
      reply = msg == "caf\xC3\xA9" ? "CAF\xC3\x89" : msg;
      for (char& ch : reply)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    };
    listener.OnAcknowledge = [&](TwltHL7_MLLP&, TwltConnection&, bool acknowledged) {
      acknowledgements.push_back(acknowledged);
    };
    MllpOverMemory t;
    t.Memory.Feed(c.Input);
    if (c.AckNak) {
      // The last reply's acknowledgement never comes: the session ends on the short block.
      EXPECT_THROW(listener.ServeConnection(t.Connection), EHL7CommunicationError);
    } else if (c.EndOfStream) {
      ExpectRaises<EwltSocketEOF>([&] { listener.ServeConnection(t.Connection); },
                                  "Unable to read byte from socket");
    } else {
      EXPECT_NO_THROW(listener.ServeConnection(t.Connection));
    }
    EXPECT_EQ(t.Memory.Output(), c.Output);
    EXPECT_EQ(messages, c.Messages);
    EXPECT_EQ(acknowledgements, c.Acknowledgements);
  }
}

}  // namespace
}  // namespace halyard
