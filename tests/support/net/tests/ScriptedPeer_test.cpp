/*
 * Plays the scripted peer, the echo server and the unanswered port against plain sockets on
 * loopback, with the test thread as the client. A script's steps run in order at the peer's end
 * while the test sends and receives at the other. The tests wait for a script to finish before
 * they read its results. Expected lists what the line, head and byte-count steps took, one entry
 * per step, while Received is the whole stream.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>

#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "support/net/ScriptedPeer.h"

namespace halyard::testnet {
namespace {

using namespace std::chrono_literals;

TEST(ScriptedPeer, PlaysItsScriptOverBothFamilies) {
  for (TFamily family : {TFamily::IPv4, TFamily::IPv6}) {
    SCOPED_TRACE(LoopbackHost(family));
    TScriptedPeer peer(
        {ExpectLine(), Send("one two three", 4, 20), ExpectBytes(3), HalfClose(), ExpectClose()},
        family);
    TScopedFd client = ConnectLoopback(peer.Port(), family);
    SendAll(client.Get(), "HELO x\r\n");
    EXPECT_EQ(RecvExactly(client.Get(), 13, TestTimeouts::Short()), "one two three");
    SendAll(client.Get(), "abc");
    // The half-close reaches the client as end of stream while it can still send.
    bool closed = false;
    // An empty result alone could also mean that nothing came in time; the closed flag tells end
    // of stream from silence.
    EXPECT_EQ(RecvSome(client.Get(), TestTimeouts::Short(), 16, &closed), "");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(SendAll(client.Get(), "late"));
    ::shutdown(client.Get(), SHUT_WR);
    EXPECT_TRUE(peer.WaitFinished(TestTimeouts::Short()));
    EXPECT_EQ(peer.Failure(), "");
    EXPECT_EQ(peer.Expected(), (std::vector<std::string>{"HELO x\r\n", "abc"}));
    // "late" arrives while the peer is in ExpectClose, so it is part of Received but makes no
    // entry in Expected.
    EXPECT_EQ(peer.Received(), "HELO x\r\nabclate");
  }
}

TEST(ScriptedPeer, ExpectHeadTakesEverythingUpToTheEmptyLine) {
  TScriptedPeer peer({ExpectHead(), ExpectBytes(2), Send("ok"), Close()});
  TScopedFd client = ConnectLoopback(peer.Port(), TFamily::IPv4);
  // The head arrives in pieces, with a lone LF line inside that must not end it.
  SendAll(client.Get(), "POST / HTTP/1.1\r\nA: 1\n");
  // The empty line is split here: its CR ends this piece and its LF begins the next, so the end of
  // the head must be found across reads.
  SendAll(client.Get(), "B: 2\r\n\r");
  // "hi" comes together with the end of the head and must be kept for the ExpectBytes(2) step.
  SendAll(client.Get(), "\nhi");
  EXPECT_EQ(RecvExactly(client.Get(), 2, TestTimeouts::Short()), "ok");
  EXPECT_TRUE(peer.WaitFinished(TestTimeouts::Short()));
  EXPECT_EQ(peer.Failure(), "");
  EXPECT_EQ(peer.Expected(),
            (std::vector<std::string>{"POST / HTTP/1.1\r\nA: 1\nB: 2\r\n\r\n", "hi"}));
}

TEST(ScriptedPeer, ResetAndSilenceAndTimeouts) {
  TScriptedPeer resetting({ExpectBytes(1), Reset()});
  TScopedFd a = ConnectLoopback(resetting.Port());
  SendAll(a.Get(), "x");
  ASSERT_TRUE(resetting.WaitFinished(TestTimeouts::Short()));
  char byte;
  // After a reset recv fails with ECONNRESET; an orderly close would return 0.
  EXPECT_EQ(::recv(a.Get(), &byte, 1, 0), -1);
  EXPECT_EQ(errno, ECONNRESET);

  TScriptedPeer silent({Silent()});
  TScopedFd b = ConnectLoopback(silent.Port());
  bool closed = false;
  EXPECT_EQ(RecvSome(b.Get(), 100ms, 16, &closed), "");
  EXPECT_FALSE(closed);
  auto started = std::chrono::steady_clock::now();
  silent.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, TestTimeouts::Short());

  // A step that never gets its bytes fails after the step time-out instead of hanging.
  TScriptedPeer waiting({ExpectLine()}, TFamily::IPv4, 200ms);
  TScopedFd c = ConnectLoopback(waiting.Port());
  // Waiting succeeds for a failed script too, so the failure text has to be checked as well; it
  // counts steps from 0.
  EXPECT_TRUE(waiting.WaitFinished(TestTimeouts::Short()));
  EXPECT_EQ(waiting.Failure(), "timeout in step 0");
}

TEST(EchoServer, EchoesOnEveryConnection) {
  TEchoServer echo(TFamily::IPv6);
  TScopedFd first = ConnectLoopback(echo.Port(), TFamily::IPv6);
  TScopedFd second = ConnectLoopback(echo.Port(), TFamily::IPv6);
  SendAll(first.Get(), "first");
  // The first connection is still open here, so a server that served one client to its end before
  // the next would never echo this.
  SendAll(second.Get(), std::string(100000, 'e'));
  EXPECT_EQ(RecvExactly(first.Get(), 5, TestTimeouts::Short()), "first");
  EXPECT_EQ(RecvExactly(second.Get(), 100000, TestTimeouts::Short()), std::string(100000, 'e'));
  EXPECT_EQ(echo.Connections(), 2);
  echo.Stop();
  bool closed = false;
  RecvSome(first.Get(), TestTimeouts::Short(), 16, &closed);
  EXPECT_TRUE(closed);
}

TEST(UnansweredPort, ConnectsGetNoAnswer) {
  TUnansweredPort port;
  // Non-blocking, so that connect returns at once and the poll below does the waiting.
  TScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port.Port()));
  ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  pollfd entry{fd.Get(), POLLOUT, 0};
  // 0 means that the 300 ms ran out. A refused connection would also wake the poll, since errors
  // are reported without being asked for.
  EXPECT_EQ(poll(&entry, 1, 300), 0);
}

}  // namespace
}  // namespace halyard::testnet
