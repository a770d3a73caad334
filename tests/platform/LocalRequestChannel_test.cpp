// The local request channel: who may ask, how requests are answered and coalesced, and how the
// asking side learns of every failure.
#include "platform/LocalRequestChannel.h"

#include "support/RawLocalSocket.h"
#include "support/RunAsUser.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "core/ScopedFd.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string UniqueName(const char* tag) {
  return std::string("halyard-test/") + tag + "-" + std::to_string(::getpid());
}

TEST(LocalRequestChannel, OnlyTheSameUserOrRootMayAsk) {
  struct Case {
    uid_t peer;
    uid_t own;
    bool allowed;
  };
  const Case cases[] = {
      {1000, 1000, true}, {0, 1000, true}, {1001, 1000, false}, {0, 0, true}, {1000, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.peer) + " asks " + std::to_string(c.own));
    EXPECT_EQ(LocalPeerAllowed(c.peer, c.own), c.allowed);
  }
}

TEST(LocalRequestChannel, ARequestOfTheSameUserIsAcceptedAndWakesTheListener) {
  std::string name = UniqueName("accept");
  TLocalRequestListener listener(name);
  std::thread asker([&] { SendLocalRequest(name, ::getpid(), 5000); });
  EXPECT_TRUE(listener.WaitForRequests());
  asker.join();
  EXPECT_EQ(listener.RefusedCount(), 0);
}

TEST(LocalRequestChannel, RequestsWaitingTogetherAreAnsweredAndCountAsOne) {
  std::string name = UniqueName("coalesce");
  TLocalRequestListener listener(name);
  int clients[3];
  for (int& fd : clients) ASSERT_GE(fd = ConnectLocalTestSocket(name), 0);
  EXPECT_TRUE(listener.WaitForRequests());
  for (int fd : clients) EXPECT_EQ(ReadAnswerAndClose(fd), kLocalRequestAccepted);
  listener.Wake();
  EXPECT_FALSE(listener.WaitForRequests());
  EXPECT_FALSE(listener.WaitForRequests()) << "a woken listener stays woken";
}

TEST(LocalRequestChannel, TheAskingSideLearnsOfEveryFailure) {
  std::string name = UniqueName("failures");
  try {
    SendLocalRequest(name, ::getpid(), 1000);
    FAIL() << "no listener, no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Message(),
              "No process " + std::to_string(::getpid()) + " is listening as \"" + name + "\"");
  }
  TLocalRequestListener listener(name);
  try {
    SendLocalRequest(name, ::getpid() + 1, 1000);
    FAIL() << "a listener of another process was accepted";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().find("belongs to process " + std::to_string(::getpid())),
              std::string::npos)
        << e.Message();
  }
  try {
    SendLocalRequest(name, ::getpid(), 20);  // nobody answers: the listener is not waiting
    FAIL() << "no answer, no exception";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().find("did not answer within 20 ms"), std::string::npos) << e.Message();
  }
  EXPECT_THROW(TLocalRequestListener{name}, EOSError) << "the name is taken";
}

TEST(LocalRequestChannel, AnAnswerThatTricklesInStillEndsAtTheTimeOut) {
  // A listener of this process that answers one byte every 50 ms and never ends the line.
  const std::string name = UniqueName("trickle");
  TLocalListeningSocket listening;
  ASSERT_EQ(listening.Open(name, 1), 0);
  std::thread trickle([&] {
    pollfd waiting{listening.Get(), POLLIN, 0};
    ::poll(&waiting, 1, 5000);
    TScopedFd connection(::accept4(listening.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    for (int round = 0; round < 100 && connection.Valid(); ++round) {
      if (::send(connection.Get(), "A", 1, MSG_NOSIGNAL) != 1) break;  // the asker is gone
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  ExpectRaises<EOSError>([&] { SendLocalRequest(name, ::getpid(), 200); },
                         "The process " + std::to_string(::getpid()) +
                             " did not answer within 200 ms");
  const auto waited = std::chrono::steady_clock::now() - start;
  trickle.join();
  // Each byte used to start the whole time-out again, which kept the asker for the 5 s the
  // listener trickles.
  EXPECT_LT(waited, std::chrono::milliseconds(200) + TestTimeouts::Short());
}

// The cross-user case below needs root; with an injected check the refusal path runs as any
// user, and the check is shown who asks.
TEST(LocalRequestChannel, APeerTheCheckRefusesIsToldSoAndNeverWakesTheListener) {
  std::string name = UniqueName("refuse-check");
  std::vector<TLocalPeer> asked;
  TLocalRequestListener listener(name, [&](const TLocalPeer& peer) {
    asked.push_back(peer);
    return false;
  });
  std::atomic<bool> woken{false};
  std::thread serve([&] { woken = listener.WaitForRequests(); });
  ExpectRaises<EOSError>([&] { SendLocalRequest(name, ::getpid(), 5000); },
                         "The process " + std::to_string(::getpid()) + " refused the request");
  listener.Wake();
  serve.join();
  EXPECT_FALSE(woken.load()) << "a refused request is no request";
  EXPECT_EQ(listener.RefusedCount(), 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Pid, ::getpid());
  EXPECT_EQ(asked[0].Uid, ::geteuid());
}

// A name squatted by a process of another user: the asking side checks who answers before it
// trusts the answer.
TEST(LocalRequestChannel, AListenerOfAnUntrustedUserIsNeverAsked) {
  std::string name = UniqueName("untrusted");
  TLocalRequestListener listener(name);
  std::vector<TLocalPeer> checked;
  ExpectRaises<EOSError>(
      [&] {
        SendLocalRequest(name, ::getpid(), 1000, [&](const TLocalPeer& peer) {
          checked.push_back(peer);
          return false;
        });
      },
      "The listener \"" + name + "\" of process " + std::to_string(::getpid()) + " runs as user " +
          std::to_string(::geteuid()) + ", who may not answer this request");
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0].Pid, ::getpid());
}

TEST(LocalRequestChannel, AnotherUserCannotReachTheListener) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to ask as another user";
  std::string name = UniqueName("refuse");
  TLocalRequestListener listener(name);
  std::atomic<bool> woken{false};
  std::thread serve([&] { woken = listener.WaitForRequests(); });
  // The listener's socket lies in this user's private folder: the other user finds no listener
  // of its own under the name, and never reaches this one.
  const std::string runtime = "/tmp/halyard-test-nobody-" + std::to_string(::getpid());
  const pid_t child = RunAsUser(65534, 65534, runtime, [&] {
    try {
      SendLocalRequest(name, ::getppid(), 2000);
    } catch (const EOSError& e) {
      if (std::string(e.Message()).find("No process " + std::to_string(::getppid()) +
                                        " is listening") != std::string::npos)
        return;
      std::fprintf(stderr, "%s\n", e.Message().c_str());
    }
    throw std::runtime_error("reached");
  });
  EXPECT_TRUE(ChildSucceeded(child));
  std::filesystem::remove_all(runtime);
  listener.Wake();
  serve.join();
  EXPECT_FALSE(woken.load());
  EXPECT_EQ(listener.RefusedCount(), 0);
}

}  // namespace
}  // namespace halyard
