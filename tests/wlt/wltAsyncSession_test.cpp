/*
 * Drives the asynchronous TCP server over real loopback sockets and checks how its sessions are
 * served, refused and freed. Most tests start a server whose sessions echo lines, talk to it as a
 * raw client and then read the counts of the process-wide session and server lists. The server
 * works on other threads, so counts that change with a connection are polled with WaitUntil before
 * they are relied on. The last two tests need no server: they check the worker threads, the
 * semaphore and the state sets directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "wlt/WltExceptions.h"
#include "wlt/AsyncLineEcho.h"
#include "wlt/WltLogRecorder.h"
#include "wlt/wltServer.h"

namespace halyard {
namespace {

namespace peer = testnet;
using namespace std::chrono_literals;

// An asynchronous server on 127.0.0.1, on fresh process-wide lists.
struct AsyncEchoServer {
  explicit AsyncEchoServer(bool echoSessions = true) {
    // Must come before the server is activated: the tests compare exact counts in these lists, and
    // sessions left from an earlier test would add to them.
    FreeServerLists();
    Server.SetDefaultIP("127.0.0.1");
    Server.SetAsync(true);
    if (echoSessions) {
      Server.SetSessionClass([](TwltTCPServer& server, TwltConnection* connection,
                                TwltTransport* listener) -> TwltTCPServerSession* {
        return new TLineEchoSession(server, connection, listener);
      });
    } else {
      Server.SetSessionClass([](TwltTCPServer& server, TwltConnection* connection,
                                TwltTransport* listener) -> TwltTCPServerSession* {
        // The plain base class, with no StateHandler assigned, for the test of the default
        // handler.
        return new TwltAsyncServerSession(server, connection, listener);
      });
    }
    // Activated last, once the address, the mode and the session class are in place.
    Server.SetActive(true);
  }
  TScopedFd Connect() { return peer::ConnectLoopback(Server.ServerPort()); }
  TwltTCPServer Server;
};

TEST(WltAsyncSession, PartialLinesWaitForTheRestAndPeerCloseEndsTheSession) {
  AsyncEchoServer echo;
  TScopedFd client = echo.Connect();
  peer::SendAll(client.Get(), "hel");
  // No line end has arrived yet, so the session must keep "hel" and stay silent.
  EXPECT_EQ(peer::RecvSome(client.Get(), 100ms), "");
  // Completes the first line and brings a whole second one. The echo session handles one line per
  // step, so it has to be run again for input that may already be buffered.
  peer::SendAll(client.Get(), "lo\r\nsecond\r\n");
  EXPECT_EQ(peer::RecvUntil(client.Get(), "second\r\n", TestTimeouts::Short()),
            "hello\r\nsecond\r\n");
  EXPECT_EQ(GetSessionList().available(), 1);
  client.Reset();
  EXPECT_TRUE(WaitUntil([&] { return GetSessionList().available() == 0; }));
  EXPECT_TRUE(WaitUntil([&] { return echo.Server.SessionCount() == 0; }));
  EXPECT_EQ(GetServerList().ConnectionCount(), 0);
}

// One I/O thread for every 64 sessions; all of 100 blocked sessions are served and none is left
// locked.
TEST(WltAsyncSession, IOThreadsGrowWithTheSessionsAndServeThemAll) {
  // Declared before the server so that it is destroyed after it and still records what the server
  // logs while stopping.
  TScopedWltLog log;
  AsyncEchoServer echo;
  std::vector<TScopedFd> clients;
  for (int i = 0; i < 100; ++i) {
    clients.push_back(echo.Connect());
    // Holds the clients back so that at most four connections are still without a session: at i =
    // 15, 16 are open and at least 12 must be listed.
    if (i % 16 == 15) {
      ASSERT_TRUE(WaitUntil([&] { return GetSessionList().available() > i - 4; }));
    }
    if (i == 64) {
      // Waits for the exact count first, since the number of threads means little while sessions
      // are still being added. At 65 sessions there is still one thread.
      ASSERT_TRUE(WaitUntil([&] { return GetSessionList().available() == 65; }));
      EXPECT_EQ(GetSessionList().IOThreads(), 1);
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return GetSessionList().available() == 100; }));
  EXPECT_EQ(GetSessionList().IOThreads(), 2);
  EXPECT_EQ(log->Count("Adding I/O Thread 1"), 1);
  EXPECT_EQ(log->Count("Adding I/O Thread 2"), 1);
  // All the lines go out before any answer is read, so many sessions have work at once. Each line
  // holds its client's index, which would expose an answer sent to the wrong connection.
  for (std::size_t i = 0; i < clients.size(); ++i)
    peer::SendAll(clients[i].Get(), "line " + std::to_string(i) + "\r\n");
  for (std::size_t i = 0; i < clients.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(peer::RecvUntil(clients[i].Get(), "\r\n", TestTimeouts::Short()),
              "line " + std::to_string(i) + "\r\n");
  }
  clients.clear();
  EXPECT_TRUE(WaitUntil([&] { return GetSessionList().available() == 0; }, TestTimeouts::Long()));
  EXPECT_EQ(GetServerList().ConnectionCount(), 0);
}

TEST(WltAsyncSession, SessionWithoutAHandlerIsLoggedAndFreed) {
  TScopedWltLog log;
  AsyncEchoServer plain(false);
  TScopedFd client = plain.Connect();
  // The client gets no data, only the end of the connection.
  EXPECT_EQ(peer::RecvAll(client.Get(), TestTimeouts::Short()), "");
  EXPECT_TRUE(WaitUntil([&] { return GetSessionList().available() == 0; }));
  EXPECT_EQ(log->Count("Default state handler..."), 1);
}

TEST(WltAsyncSession, SynchronousSessionClassIsRefusedInAsynchronousMode) {
  TScopedWltLog log;
  FreeServerLists();
  // Built by hand because AsyncEchoServer always sets an asynchronous session class; here the
  // server keeps its default.
  TwltTCPServer server;
  server.SetDefaultIP("127.0.0.1");
  server.SetAsync(true);
  server.SetActive(true);
  TScopedFd client = peer::ConnectLoopback(server.ServerPort());
  EXPECT_EQ(peer::RecvAll(client.Get(), TestTimeouts::Short()), "");
  EXPECT_TRUE(WaitUntil([&] { return log->Count("Invalid class typecast") == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return GetServerList().ConnectionCount() == 0; }));
}

TEST(WltAsyncSession, WorkerThreadsAreCappedAtTwenty) {
  TScopedWltLog log;
  {
    TwltSessionList list;
    // A list of its own, with no sessions queued. Each of the 25 signals must be logged once as a
    // missing session although only 20 threads exist, so some threads serve more than one signal.
    for (int i = 0; i < 25; ++i) list.SignalWorker();
    EXPECT_EQ(list.WorkerThreads(), 20);
    EXPECT_TRUE(WaitUntil([&] { return log->Count("WorkerThread: missing worker session.") == 25; }));
  }
  TwltSemaphore semaphore;
  // The count starts at zero, and two signals allow exactly two waits; the third times out.
  EXPECT_FALSE(semaphore.Wait(0));
  semaphore.Signal();
  semaphore.Signal();
  EXPECT_TRUE(semaphore.Wait(0));
  EXPECT_TRUE(semaphore.Wait(10));
  EXPECT_FALSE(semaphore.Wait(10));
}

TEST(WltAsyncSession, StateSetsHoldOneBitPerState) {
  TSessionStates blocked =
      StateSet(TSessionState::ssBlockedRead) | StateSet(TSessionState::ssBlockedWrite);
  // Ties the states to their numeric values: 5 and 6 give 32 + 64 = 96. Reordering the enumeration
  // breaks this test.
  EXPECT_EQ(blocked, (1u << 5) | (1u << 6));
  EXPECT_TRUE(InStates(TSessionState::ssBlockedWrite, blocked));
  EXPECT_FALSE(InStates(TSessionState::ssActive, blocked));
  EXPECT_EQ(StateSet(TSessionState::ssCompleted), 1u << 8);
}

}  // namespace
}  // namespace halyard
