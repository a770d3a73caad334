/*
 * Drives the TCP server and the HL7 listener through real loopback connections, from activation
 * and session handling to limits and shutdown. Handlers run on session threads, so the tests share
 * atomics with them and poll until a state is reached. Servers listen at port 0 and the tests ask
 * for the port the system chose. The server list and its connection count are common to the whole
 * process, which is why several tests wait for their sessions to drain before they end: leftovers
 * would count against the limits in the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "wlt/AckingListener.h"
#include "wlt/WltExceptions.h"
#include "wlt/WltLogRecorder.h"
#include "wlt/wltIdHL7.h"
#include "wlt/wltServer.h"
#include "wlt/wltTextConnection.h"

namespace halyard {
namespace {

namespace peer = testnet;
using namespace std::chrono_literals;

// A server on 127.0.0.1 at a port of the system's choice whose sessions echo lines until the
// peer closes.
struct EchoServer {
  EchoServer() {
    Server.SetDefaultIP("127.0.0.1");
    // The handler keeps `this`, so the struct must stay where it was built.
    Server.OnExecute = [this](TwltTCPServerSession& session) {
      ++Sessions;
      // The cast to a reference throws if the session's connection is of another type.
      auto& connection = dynamic_cast<TwltTextConnection&>(*session.connection());
      std::string line;
      while (!connection.eof()) {
        connection.readln(line);
        connection.writeln(line);
        // The client waits for its echo before it closes, so each line must go out before the next
        // is awaited.
        connection.flush();
      }
    };
  }
  // Opens a connection of its own for each call and closes it on return, which ends the echo loop
  // in the session. The line end is added here and again by the echo: "hello" comes back as
  // "hello\r\n".
  std::string RoundTrip(const std::string& line) {
    TScopedFd client = peer::ConnectLoopback(Server.ServerPort());
    peer::SendAll(client.Get(), line + "\r\n");
    return peer::RecvUntil(client.Get(), "\r\n", TestTimeouts::Short());
  }
  // Declared before the server and so destroyed after it: a session still running during the
  // server's shutdown can use the counter.
  std::atomic<int> Sessions{0};
  TwltTCPServer Server;
};

TEST(WltTCPServer, ListensAtTheChosenPortAndServesSessions) {
  TScopedWltLog log;
  EchoServer echo;
  std::atomic<int> connects{0};
  echo.Server.OnConnect = [&](TwltTCPServerSession& session) {
    EXPECT_EQ(&session.server(), &echo.Server);
    EXPECT_NE(session.listen_socket(), nullptr);
    ++connects;
  };
  echo.Server.SetActive(true);
  ASSERT_TRUE(echo.Server.Active());
  // Saved because ServerPort() falls back to 0 after deactivation, while the last check needs the
  // old port.
  int port = echo.Server.ServerPort();
  ASSERT_GT(port, 0);
  EXPECT_EQ(log->Count("server listening at 127.0.0.1:" + std::to_string(port)), 1);
  EXPECT_EQ(echo.RoundTrip("hello"), "hello\r\n");
  EXPECT_EQ(echo.RoundTrip("again"), "again\r\n");
  // Sessions notice the closed client on their own threads, so the count reaches zero a little
  // later.
  EXPECT_TRUE(WaitUntil([&] { return echo.Server.SessionCount() == 0; }));
  EXPECT_EQ(connects, 2);
  echo.Server.SetActive(false);
  EXPECT_FALSE(echo.Server.Active());
  EXPECT_EQ(echo.Server.ServerPort(), 0);
  EXPECT_EQ(echo.Server.ListenerCount(), 0);
  EXPECT_THROW(peer::ConnectLoopback(port), std::runtime_error);
}

TEST(WltTCPServer, ActivationWithoutAnyBindableAddress) {
  struct Case {
    const char* Name;
    std::string Addresses;
    int Port;
    bool Active;
    int Listeners;
    int BindFailures;
  } cases[] = {
      {"no address and no port", "", 0, false, 0, 0},
      {"one of two addresses is not local", "192.0.2.1  127.0.0.1", 0, true, 1, 1},
      {"only a foreign address", "192.0.2.1", 0, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScopedWltLog log;
    TwltTCPServer server;
    server.SetDefaultIP(c.Addresses);
    server.SetDefaultPort(c.Port);
    EXPECT_NO_THROW(server.SetActive(true));
    EXPECT_EQ(server.Active(), c.Active);
    EXPECT_EQ(server.ListenerCount(), c.Listeners);
    // The logged port is the requested one, 0, as no port was assigned.
    EXPECT_EQ(log->Count("bind/listen failed for \"192.0.2.1\":0 : "), c.BindFailures);
    EXPECT_EQ(log->Count("server listening at"), c.Listeners);
  }
}

TEST(WltTCPServer, OneAcceptThreadServesEveryActiveServer) {
  TwltServerList& list = GetServerList();
  EchoServer first;
  EchoServer second;
  first.Server.SetActive(true);
  // The count is a running total that earlier tests have raised, so only differences from this
  // value are checked.
  int started = list.ThreadsStarted();
  ASSERT_NE(list.MainServer(), nullptr);
  second.Server.SetActive(true);
  EXPECT_EQ(list.ThreadsStarted(), started);
  EXPECT_EQ(second.RoundTrip("two"), "two\r\n");
  EXPECT_EQ(first.RoundTrip("one"), "one\r\n");
  first.Server.SetActive(false);
  // The accept thread must survive the end of the server that started it, as another one is still
  // active.
  EXPECT_NE(list.MainServer(), nullptr);
  EXPECT_EQ(second.RoundTrip("still"), "still\r\n");
  second.Server.SetActive(false);
  EXPECT_EQ(list.MainServer(), nullptr);
  first.Server.SetActive(true);
  // With the last server gone the thread ended too, so activating again starts exactly one more.
  EXPECT_EQ(list.ThreadsStarted(), started + 1);
  EXPECT_EQ(first.RoundTrip("back"), "back\r\n");
}

// 1024 live sessions over all servers: the next connection is closed at once; once a session
// ends, the next one is served.
TEST(WltTCPServer, SessionLimitClosesTheConnectionBeyondIt) {
  TScopedWltLog log;
  EchoServer echo;
  echo.Server.SetActive(true);
  std::vector<TScopedFd> clients;
  for (int i = 0; i < TwltServerList::kMaxSessions; ++i) {
    clients.push_back(peer::ConnectLoopback(echo.Server.ServerPort()));
    // Within the listen backlog of 20: connections beyond it wait for the peer's SYN retries.
    if (i % 16 == 15) {
      // Lets at most four connections lag behind before the next sixteen are made, which keeps the
      // queue within 20. At i = 15 it waits for 12 sessions out of 16 connections, at i = 31 for
      // 28 out of 32.
      ASSERT_TRUE(WaitUntil([&] { return echo.Sessions > i - 4; }));
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return echo.Sessions == TwltServerList::kMaxSessions; },
                        TestTimeouts::Long()));
  EXPECT_EQ(GetServerList().ConnectionCount(), TwltServerList::kMaxSessions);
  {
    // The connect itself succeeds, because the system completes it from the listen queue; the
    // refusal shows as a close right after.
    TScopedFd refused = peer::ConnectLoopback(echo.Server.ServerPort());
    bool closed = false;
    peer::RecvSome(refused.Get(), TestTimeouts::Short(), 1, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(log->Count("wltServer: session limit exceeded."), 1);
  }
  // Closing one client frees one place, and the wait gives the server time to notice it.
  clients.front().Reset();
  ASSERT_TRUE(WaitUntil([&] { return echo.Server.SessionCount() < TwltServerList::kMaxSessions; }));
  EXPECT_EQ(echo.RoundTrip("served"), "served\r\n");
  clients.clear();
  EXPECT_TRUE(WaitUntil([&] { return GetServerList().ConnectionCount() == 0; },
                        TestTimeouts::Long()));
}

TEST(WltTCPServer, SessionFailuresAreLoggedAndTheConnectionClosed) {
  struct Case {
    const char* Name;
    std::function<void()> Fail;
    std::string Line;
  } cases[] = {
      {"socket error", [] { throw EwltSocketError("recv", 10054); },
       "wltServer: session socket error EwltSocketError "},
      {"other failure", [] { throw EwltException("broken handler"); },
       "wltServer: session failed with EwltException broken handler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScopedWltLog log;
    TwltTCPServer server;
    server.SetDefaultIP("127.0.0.1");
    std::atomic<int> ended{0};
    server.OnExecute = [&](TwltTCPServerSession& session) {
      // Set inside the handler just before it throws, so the count proves that the end of the
      // session is reported after a failure too.
      session.OnEndSession = [&](TwltTCPServerSession&) { ++ended; };
      c.Fail();
    };
    server.SetActive(true);
    TScopedFd client = peer::ConnectLoopback(server.ServerPort());
    // The client sees the connection end without a byte of error text.
    EXPECT_EQ(peer::RecvAll(client.Get(), TestTimeouts::Short()), "");
    EXPECT_TRUE(WaitUntil([&] { return ended == 1 && server.SessionCount() == 0; }));
    // The text for the socket error stops after the class name, so the rest of that log line is
    // left unchecked.
    EXPECT_EQ(log->Count(c.Line), 1);
  }
  EXPECT_TRUE(WaitUntil([&] { return GetServerList().ConnectionCount() == 0; }));
}

// Destroying a server wakes its sessions; one whose handler never returns is waited for in
// rounds, logged after each, and finally given up without the server being touched again.
TEST(WltTCPServer, ShutdownWaitsInRoundsForAStuckSession) {
  TScopedWltLog log;
  std::atomic<bool> release{false};
  std::atomic<bool> entered{false};
  std::atomic<bool> woken{false};
  auto server = std::make_unique<TwltTCPServer>();
  server->SetDefaultIP("127.0.0.1");
  // Milliseconds per round; twelve rounds of 30 give the minimum of 360 ms checked below.
  server->SetShutdownRound(30);
  server->OnExecute = [&](TwltTCPServerSession& session) {
    entered = true;
    auto& connection = dynamic_cast<TwltTextConnection&>(*session.connection());
    std::string line;
    try {
      connection.readln(line);
    } catch (const EwltSocketError&) {
      // Destroying the server makes the blocked read fail with a socket error. The handler notes
      // it and then stays on purpose, to play the stuck session.
      woken = true;
    }
    while (!release) std::this_thread::sleep_for(5ms);
  };
  server->SetActive(true);
  TScopedFd client = peer::ConnectLoopback(server->ServerPort());
  // Without a running handler there would be no session to wait for, and the destructor would
  // return at once.
  ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
  auto began = std::chrono::steady_clock::now();
  server.reset();
  EXPECT_GE(std::chrono::steady_clock::now() - began, 12 * 30ms);
  EXPECT_TRUE(woken);
  EXPECT_EQ(log->Count("will keep trying."), 12);
  EXPECT_EQ(log->Count("giving up, but application may be unstable"), 1);
  release = true;
  // The handler still refers to the local variables of this test, so it must have ended before
  // they go out of scope.
  EXPECT_TRUE(WaitUntil([&] { return GetServerList().ConnectionCount() == 0; }));
}

// A server that was never activated has no listener to attach the connection to, so queueing
// raises.
TEST(WltTCPServer, QueueConnectionNeedsAListener) {
  TwltTCPServer server;
  TwltTCPSocket incoming;
  ExpectRaises<EwltException>([&] { server.QueueConnection(&incoming); }, "No listeners");
}

// The MLLP listener on a real server: raw loopback clients and an MLLP client.
TEST(WltHL7Listener, AnswersFramesFromLoopbackClients) {
  TidHL7 listener;
  listener.SetAddress("127.0.0.1");
  listener.SetPort(0);
  listener.OnReceiveMessage = [](TwltHL7_MLLP&, TwltConnection&, const std::string& msg,
                                 bool& handled, std::string& reply) {
    handled = true;
    reply = "MSA|AA|" + msg;
  };
  listener.Start();
  ASSERT_TRUE(listener.Going());
  EXPECT_TRUE(listener.Connected());
  // The listener counts as connected as soon as it is started, yet its status stays at not
  // connected without a client.
  EXPECT_EQ(listener.Status(), THL7ClientStatus::isNotConnected);
  int port = listener.Server().ServerPort();

  TScopedFd raw = peer::ConnectLoopback(port);
  // Two frames in one send must be split into two messages and answered in order.
  peer::SendAll(raw.Get(), std::string("\x0B") + "one" + "\x1C\x0D" + "\x0B" + "two" + "\x1C\x0D");
  // A reply is 13 bytes: the start byte, ten characters such as "MSA|AA|one" and two end bytes.
  EXPECT_EQ(peer::RecvExactly(raw.Get(), 2 * 13, TestTimeouts::Short()),
            "\x0BMSA|AA|one\x1C\x0D\x0BMSA|AA|two\x1C\x0D");
  // Bytes outside a frame get no reply.
  peer::SendAll(raw.Get(), "junk");
  EXPECT_EQ(peer::RecvAll(raw.Get(), TestTimeouts::Short()), "");

  // The same class serves as the client once it is told that it is not a listener.
  TidHL7 client;
  client.SetIsListener(false);
  client.SetAddress("127.0.0.1");
  client.SetPort(port);
  client.Start();
  ASSERT_EQ(client.Status(), THL7ClientStatus::isConnected);
  std::string response;
  client.SynchronousSend("MSH|x", response);
  // The frame bytes are removed on both sides, so the reply holds only the prefix and the message
  // sent.
  EXPECT_EQ(response, "MSA|AA|MSH|x");
  EXPECT_TRUE(client.LastSendCompleted());
  client.Stop();

  listener.Stop();
  EXPECT_EQ(listener.Status(), THL7ClientStatus::isStopped);
  EXPECT_FALSE(listener.Going());
}

// Clients that connect at the same moment wait in the accept queue, and the accept thread takes
// them all from it, not one per wake-up.
TEST(WltHL7Listener, AnswersFiveHundredClientsConnectingAtOnce) {
  constexpr int kClients = 500;
  TAckingListener dual("127.0.0.1 ::1");
  // Both addresses, so that no peer address reaches its limit.
  std::vector<peer::TFamily> families;
  for (int i = 0; i < kClients; ++i)
    families.push_back(i % 2 == 0 ? peer::TFamily::IPv4 : peer::TFamily::IPv6);
  // A connection attempt that the listener's queue has no room for is dropped and tried again
  // by the client a second later: every one is made before that.
  std::vector<TScopedFd> clients = peer::ConnectLoopbackBurst(dual.Port(), families, 900ms);
  // An attempt that did not succeed leaves an empty descriptor in the list.
  EXPECT_EQ(std::count_if(clients.begin(), clients.end(), [](const TScopedFd& fd) {
              return static_cast<bool>(fd);
            }), kClients);
  // One deadline for the 500 exchanges together, not one for each.
  const auto bound = std::chrono::steady_clock::now() + 3s * TestTimeouts::Scale();
  int answered = 0;
  for (int i = 0; i < kClients; ++i) {
    const std::string payload = "MSH|" + std::to_string(i);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        bound - std::chrono::steady_clock::now());
    // Skips clients that never connected. Once the deadline has passed, the remaining ones still
    // get 1 ms each, so the timeout is never zero or negative.
    answered +=
        clients[i] && TAckingListener::RoundTrip(clients[i].Get(), payload, std::max(left, 1ms));
  }
  EXPECT_EQ(answered, kClients);
  clients.clear();
  EXPECT_TRUE(WaitUntil([&] { return dual.Listener.Server().SessionCount() == 0; },
                        TestTimeouts::Long()));
}

// One peer address holds at most a quarter of the process's sessions: more idle connections
// from 127.0.0.1 than the process has sessions leave room for a sender from ::1, the ones past
// the quarter are closed at once, and a peer's count goes down as its sessions end.
TEST(WltHL7Listener, APeerPastAQuarterOfTheSessionsIsRefused) {
  // With a limit of 1024 sessions this makes 1030 connections, of which 256 are kept and 774
  // refused.
  constexpr int kIdle = TwltServerList::kMaxSessions + 6;
  constexpr int kPerPeer = TwltServerList::kMaxSessions / 4;
  TScopedWltLog log;
  TAckingListener dual("127.0.0.1 ::1");
  std::vector<TScopedFd> idle = peer::ConnectLoopbackBurst(
      dual.Port(), std::vector<peer::TFamily>(kIdle, peer::TFamily::IPv4), TestTimeouts::Long());
  const std::string refusal = "wltServer: session limit for 127.0.0.1 exceeded.";
  EXPECT_TRUE(WaitUntil([&] { return log->Count(refusal) == kIdle - kPerPeer; },
                        TestTimeouts::Long()));
  EXPECT_EQ(dual.Listener.Server().SessionCount(), kPerPeer);

  // Comes from another address, so it has a count of its own and finds room in the process's
  // total.
  TScopedFd sender = peer::ConnectLoopback(dual.Port(), peer::TFamily::IPv6);
  EXPECT_TRUE(TAckingListener::RoundTrip(sender.Get(), "MSH|real", TestTimeouts::Short()));

  idle.clear();
  // The one session left is the sender's, which stays open.
  ASSERT_TRUE(WaitUntil([&] { return dual.Listener.Server().SessionCount() == 1; },
                        TestTimeouts::Long()));
  std::vector<TScopedFd> again = peer::ConnectLoopbackBurst(
      dual.Port(), std::vector<peer::TFamily>(kPerPeer, peer::TFamily::IPv4),
      TestTimeouts::Long());
  // The step visits just the first and the last connection: 0 and 255 for a quarter of 256.
  for (int i = 0; i < kPerPeer; i += kPerPeer - 1) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(TAckingListener::RoundTrip(again[i].Get(), "MSH|again", TestTimeouts::Short()));
  }
  // An unchanged count shows that the second burst, a full quarter, met no refusal.
  EXPECT_EQ(log->Count(refusal), kIdle - kPerPeer);
}

}  // namespace
}  // namespace halyard
