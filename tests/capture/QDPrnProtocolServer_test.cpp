// The capture protocol as the program's half receives it: what each message sequence ends in,
// how data is handed on in pieces, and how a question is answered.
#include "capture/QDPrnProtocolServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "capture/UNamedPipeCommon.h"
#include "support/EMFPageWriter.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The process id keeps test programs running at the same time apart, and the counter keeps the
// links within one program apart, so no two share a pipe name.
std::string ProtocolTestTarget() {
  static std::atomic<int> counter{0};
  return "protocol-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// A message as the printer's side writes it: the header, then the payload, each one pipe message.
struct TProtocolTestMessage {
  std::uint32_t Id;
  std::string Payload;
  // Written as one more pipe message after the payload (WRITE_DATA's data, REPLY_INFO's text).
  std::string Extra = {};
  // Kept apart from Extra being empty, because a data message of zero bytes still sends its empty
  // extra part.
  bool HasExtra = false;
};

TProtocolTestMessage ProtocolTestData(const std::string& data) {
  // The payload holds just the length of the data; the data itself travels as the extra pipe
  // message.
  return {QDPRN_WRITE_DATA, EMFTestU32(static_cast<std::uint32_t>(data.size())), data, true};
}

// The program's half listening, a raw client connected to it and taken.
struct TProtocolTestLink {
  // Everything runs on one thread, so the order counts: the server has to listen before the client
  // connects, and the client has to be connected before the server waits for it. The check passed
  // to Connect accepts whoever is at the other end.
  TProtocolTestLink() : Target(ProtocolTestTarget()), Server(Target, 65536, 1000),
                        Client(std::string(kQdPrnPipePrefix) + Target, "") {
    Server.Listen();
    Client.Connect(2000, [](const TLocalPeer&) { return true; });
    Server.Server().WaitForClient();
  }
  void Send(const TProtocolTestMessage& message) {
    // The size in the header counts the payload alone, not the extra part. An empty payload is
    // still sent, as a message of its own.
    const std::string header =
        EMFTestU32(message.Id) + EMFTestU32(static_cast<std::uint32_t>(message.Payload.size()));
    Client.Send(header.data(), 8);
    Client.Send(message.Payload.data(), static_cast<std::uint32_t>(message.Payload.size()));
    if (message.HasExtra)
      Client.Send(message.Extra.data(), static_cast<std::uint32_t>(message.Extra.size()));
  }
  // Members are initialised in the order they are declared, and both Server and Client are built
  // from Target, so it has to stay first.
  std::string Target;
  TQdPrnProtocolServer Server;
  TNamedPipeClient Client;
};

// The payload of a greeting is the sender's protocol version, here 1.
const TProtocolTestMessage kProtocolTestHello{QDPRN_HELLO, EMFTestU32(1)};
const TProtocolTestMessage kProtocolTestStart{QDPRN_START_DOC, ""};

// Each case sends its messages, lets the server work through them until it raises, and compares
// the whole text of the exception and whether a job counts as open afterwards.
TEST(PrintProtocol, SequencesEndInTheirFaults) {
  struct Case {
    const char* Name;
    std::vector<TProtocolTestMessage> Messages;
    std::string Failure;
    bool DocStartedAfter;
  };
  // The state after a failure differs by kind: an end with a payload is refused yet leaves the job
  // closed, while an abort with a payload leaves it open. The short greeting is a single byte,
  // since its literal ends at the zero. A refused second start does not close the first job.
  const std::vector<Case> cases = {
      {"start before greeting", {kProtocolTestStart}, "Unexpected message 3, expecting 1", false},
      {"version 2", {{QDPRN_HELLO, EMFTestU32(2)}}, "Incompatible client version", false},
      {"short greeting", {{QDPRN_HELLO, "\x01\x00"}}, "Incompatible client", false},
      {"second start",
       {kProtocolTestHello, kProtocolTestStart, kProtocolTestStart},
       "Cannot process start doc, when doc already started.",
       true},
      {"start of 3 bytes", {kProtocolTestHello, {QDPRN_START_DOC, "abc"}}, "Unexpected size",
       false},
      {"data without a job",
       {kProtocolTestHello, ProtocolTestData("x")},
       "Cannot process write data. Doc not started.",
       false},
      {"end without a job",
       {kProtocolTestHello, {QDPRN_END_DOC, ""}},
       "Cannot process end doc. Doc not started.",
       false},
      {"end with a payload",
       {kProtocolTestHello, kProtocolTestStart, {QDPRN_END_DOC, EMFTestU32(0)}},
       "Unexpected size",
       false},
      {"abort with a payload",
       {kProtocolTestHello, kProtocolTestStart, {QDPRN_ABORT_DOC, "x"}},
       "Unexpected size",
       true},
      {"goodbye of 2 bytes", {kProtocolTestHello, {QDPRN_GOODBYE, "ab"}}, "Unexpected size",
       false},
      {"question beyond the identifiers",
       {kProtocolTestHello, {QDPRN_QUERY_INFO, EMFTestU32(10)}},
       "Identifier out of range 10",
       false},
      {"question nobody answers",
       {kProtocolTestHello, {QDPRN_QUERY_INFO, EMFTestU32(0)}},
       "Unhandled identifier",
       false},
      {"answer beyond the identifiers",
       {kProtocolTestHello,
        {QDPRN_REPLY_INFO, EMFTestU32(11) + EMFTestU32(0) + EMFTestU32(0) + EMFTestU32(0)}},
       "Identifier out of range 11",
       false},
      {"print status",
       {kProtocolTestHello, {QDPRN_PRINT_STATUS, EMFTestU32(1) + EMFTestU32(2)}},
       "Unexpected message 11 (QDPRN_PRINT_STATUS). No dispatch handler.",
       false},
      {"id without a message",
       {kProtocolTestHello, {4, ""}},
       "Unexpected message 4 (). No dispatch handler.",
       false},
      {"id beyond the kinds",
       {kProtocolTestHello, {99, ""}},
       "Unexpected message 99 (unknown). No dispatch handler.",
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TProtocolTestLink link;
    // All messages are written before the server reads the first one, so they wait in the pipe and
    // are read in order.
    for (const TProtocolTestMessage& message : test.Messages) link.Send(message);
    std::string failure;
    try {
      // The first message has to be the greeting; anything else is refused, as in the first case.
      // After it the server takes whatever kind comes next.
      link.Server.ProcessNextMessage(QDPRN_HELLO);
      // The exception is what normally ends this loop. Ten is more than any case has messages
      // left.
      for (int i = 0; i < 10; ++i) link.Server.ProcessNextMessage();
    } catch (const Exception& e) {
      failure = e.Message();
    }
    EXPECT_EQ(failure, test.Failure);
    EXPECT_EQ(link.Server.DocStarted(), test.DocStartedAfter);
  }
}

TEST(PrintProtocol, GreetingIsAnsweredAndInfoRepliesAreRead) {
  TProtocolTestLink link;
  std::vector<std::string> events;
  link.Server.OnReplyInfoString = [&](TQdPrnProtocolBase&, std::uint32_t identifier,
                                      const std::string& value) {
    events.push_back(std::to_string(identifier) + "=" + value);
  };
  link.Server.OnReplyInfoDWORD = [&](TQdPrnProtocolBase&, std::uint32_t identifier,
                                     std::uint32_t value) {
    events.push_back(std::to_string(identifier) + "#" + std::to_string(value));
  };
  link.Server.OnPhaseRequest = [&](TQdPrnProtocolBase&, std::uint32_t phase) {
    events.push_back("phase " + std::to_string(phase));
  };
  link.Send(kProtocolTestHello);
  // The four numbers are the identifier, a zero, the length in 16-bit units and a zero. The text
  // follows as two bytes a unit, so 3 units are 6 bytes; the length is given to the string because
  // the text contains zero bytes.
  link.Send({QDPRN_REPLY_INFO, EMFTestU32(2) + EMFTestU32(0) + EMFTestU32(3) + EMFTestU32(0),
             std::string("L\0p\0r\0", 6), true});
  // For an identifier whose answer is a number, the third field is the value itself and no text
  // follows.
  link.Send({QDPRN_REPLY_INFO, EMFTestU32(0) + EMFTestU32(0) + EMFTestU32(7) + EMFTestU32(0)});
  link.Send({QDPRN_PHASE_REQUEST, EMFTestU32(3)});
  EXPECT_EQ(link.Server.ProcessNextMessage(QDPRN_HELLO), QDPRN_HELLO);
  EXPECT_EQ(link.Server.PeerVersion(), 1u);
  for (int i = 0; i < 3; ++i) link.Server.ProcessNextMessage();
  EXPECT_EQ(events, (std::vector<std::string>{"2=Lpr", "0#7", "phase 3"}));
  std::uint8_t reply[8];
  // The server's answer to the greeting has the same form: kind 1 and payload size 4 in the
  // header, then its version as a separate pipe message.
  link.Client.ReceiveBuffer(reply, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 8), EMFTestU32(1) + EMFTestU32(4));
  link.Client.ReceiveBuffer(reply, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 4), EMFTestU32(1));
}

TEST(PrintProtocol, DataIsHandedOnInPiecesOfTheReceiveBuffer) {
  struct Case {
    std::uint32_t Length;
    std::vector<std::uint32_t> Pieces;
  };
  // 200000 bytes are three full buffers of 65536 and a rest of 3392. Data of no length still gives
  // one call, with a count of 0 and a null buffer, so a handler has to cope with both.
  for (const Case& test : {Case{200000, {65536, 65536, 65536, 3392}}, Case{0, {0}}}) {
    SCOPED_TRACE(test.Length);
    TProtocolTestLink link;
    std::vector<std::uint32_t> pieces;
    std::string received;
    bool nullForEmpty = false;
    link.Server.OnWriteData = [&](TQdPrnProtocolBase&, const std::uint8_t* buffer,
                                  std::uint32_t count) {
      pieces.push_back(count);
      if (count == 0) nullForEmpty = buffer == nullptr;
      received.append(reinterpret_cast<const char*>(buffer), count);
    };
    std::string data(test.Length, '\0');
    // The pattern repeats every 251 bytes, which does not divide 65536: the second piece starts
    // with 25, not 0. Pieces swapped or handed on twice would therefore be noticed.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
    // Sending has its own thread, so a send that has to wait for the reader cannot hold up the
    // reading below.
    std::thread sender([&] {
      link.Send(kProtocolTestHello);
      link.Send(kProtocolTestStart);
      link.Send(ProtocolTestData(data));
    });
    link.Server.ProcessNextMessage(QDPRN_HELLO);
    link.Server.ProcessNextMessage(QDPRN_START_DOC);
    link.Server.ProcessNextMessage(QDPRN_WRITE_DATA);
    // The thread uses link and data by reference, so it has to finish before either goes out of
    // scope.
    sender.join();
    EXPECT_EQ(pieces, test.Pieces);
    // Compared as a condition so that a mismatch does not print the 200000 bytes.
    EXPECT_TRUE(received == data);
    if (test.Length == 0) {
      EXPECT_TRUE(nullForEmpty);
    }
  }
}

TEST(PrintProtocol, TextQuestionIsAnsweredWithItsLengthThenItsUnits) {
  TProtocolTestLink link;
  link.Server.OnQueryInfoString = [](TQdPrnProtocolBase&, bool& handled, std::uint32_t identifier,
                                     std::string& value) {
    // The handler reports through this flag whether it knows the identifier; a question left
    // unhandled ends in the exception shown in the table above.
    handled = identifier == QdPrnId_SelectPrinterName;
    value = "Queue";
  };
  link.Send(kProtocolTestHello);
  link.Send({QDPRN_QUERY_INFO, EMFTestU32(2)});
  link.Server.ProcessNextMessage(QDPRN_HELLO);
  EXPECT_EQ(link.Server.ProcessNextMessage(), QDPRN_QUERY_INFO);
  std::string reply(64, '\0');
  // The answer to the greeting, header and then version, is still waiting in the pipe and has to
  // be read before the reply to the question.
  link.Client.ReceiveBuffer(reply.data(), 8);  // HELLO
  link.Client.ReceiveBuffer(reply.data(), 4);
  link.Client.ReceiveBuffer(reply.data(), 8);
  // The size of 16 covers the four numbers only; the text comes after them as a further pipe
  // message.
  EXPECT_EQ(reply.substr(0, 8), EMFTestU32(QDPRN_REPLY_INFO) + EMFTestU32(16));
  link.Client.ReceiveBuffer(reply.data(), 16);
  EXPECT_EQ(reply.substr(0, 16), EMFTestU32(2) + EMFTestU32(0) + EMFTestU32(5) + EMFTestU32(0));
  // Receive gives the number of bytes that came, which shows that no closing zero is sent with the
  // text.
  EXPECT_EQ(link.Client.Receive(reply.data(), 64), 10u) << "five characters, ten bytes";
  EXPECT_EQ(reply.substr(0, 10), std::string("Q\0u\0e\0u\0e\0", 10));
}

TEST(PrintProtocol, ClientHalfGreetsAndSendsWithStateChecks) {
  const std::string target = ProtocolTestTarget();
  TQdPrnProtocolServer server(target, 65536, 1000);
  server.Listen();
  TQdPrnProtocolClient client(target, 65536);
  // Connect exchanges greetings with the server before it returns, so the server's side has to run
  // at the same time on another thread.
  std::thread greeter([&] { server.WaitForNewClient(); });
  client.Connect(2000, [](const TLocalPeer&) { return true; });
  greeter.join();
  EXPECT_EQ(client.PeerVersion(), 1u);
  // With the checks on, the client refuses a call that does not suit its state by raising.
  client.SetStateChecks(true);
  ExpectRaises<Exception>([&] { client.SendData("x", 1); }, "Unable to send data. Doc not started");
  client.StartDoc2(9);
  ExpectRaises<Exception>([&] { client.SendPrintStatus(9, 0); },
                          "Unable to send print status while Doc Started");
  std::uint32_t jobId = 0;
  server.OnStartDoc2 = [&](TQdPrnProtocolBase&, std::uint32_t id) { jobId = id; };
  // The greeting was already taken while connecting, so the start is the next message. That also
  // shows the refused SendData put nothing into the pipe before it.
  server.ProcessNextMessage(QDPRN_START_DOC);
  EXPECT_EQ(jobId, 9u);
  EXPECT_TRUE(server.DocStarted());
  bool aborted = false;
  server.OnAbortDoc = [&](TQdPrnProtocolBase&) { aborted = true; };
  // The job was started and never ended, so the disconnect has to call the abort handler and clear
  // the open state.
  server.Disconnect();
  EXPECT_TRUE(aborted) << "a job open at the disconnect is aborted";
  EXPECT_FALSE(server.DocStarted());
}

}  // namespace
}  // namespace halyard
