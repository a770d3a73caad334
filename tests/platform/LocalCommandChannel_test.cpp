// Commands over the local request channel: one line in, one byte out, and what is refused on
// either side before the handler or the listener is reached.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "platform/LocalRequestChannel.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string CommandChannelName(const char* tag) {
  return std::string("halyard-test/command-") + tag + "-" + std::to_string(::getpid());
}

// A listener whose handler keeps what it was given and says "1" to commands that begin with "do".
class LocalCommandListenerTest : public ::testing::Test {
 protected:
  std::vector<std::string> Handled() {
    std::lock_guard<std::mutex> guard(FLock);
    return FHandled;
  }

  const std::string FName = CommandChannelName("serve");
  std::mutex FLock;
  std::vector<std::string> FHandled;
  TLocalCommandListener FListener{FName, [this](const std::string& command) {
                                    std::lock_guard<std::mutex> guard(FLock);
                                    FHandled.push_back(command);
                                    if (command == "raise") throw EOSError("handler failed");
                                    return command.rfind("do", 0) == 0;
                                  }};
};

TEST_F(LocalCommandListenerTest, CommandsReachTheHandlerOnlyWhenWellFormed) {
  struct Case {
    const char* name;
    std::string command;
    bool answer;
    bool handled;
  };
  const Case cases[] = {
      {"done", "do open-pdf /tmp/Referral \xC3\xA4.pdf", true, true},
      {"not done", "shutdown", false, true},
      {"handler raises", "raise", false, true},
      {"longest taken", "do" + std::string(kMaxLocalCommandLength - 2, 'x'), true, true},
      {"one byte too long", "do" + std::string(kMaxLocalCommandLength - 1, 'x'), false, false},
      {"not UTF-8", "do \xC3(", false, false},
  };
  std::size_t expectedHandled = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SendLocalCommand(FName, c.command, 5000), std::optional<bool>(c.answer));
    if (c.handled) ++expectedHandled;
    ASSERT_EQ(Handled().size(), expectedHandled);
    if (c.handled) { EXPECT_EQ(Handled().back(), c.command); }
  }
}

TEST_F(LocalCommandListenerTest, AListenerTheSenderDoesNotTrustIsNeverSentTheCommand) {
  std::vector<TLocalPeer> checked;
  EXPECT_EQ(SendLocalCommand(FName, "do it", 1000,
                             [&](const TLocalPeer& peer) {
                               checked.push_back(peer);
                               return false;
                             }),
            std::nullopt);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0].Pid, ::getpid());
  EXPECT_EQ(checked[0].Uid, ::geteuid());
  EXPECT_EQ(SendLocalCommand(FName + "-nobody", "do it", 1000), std::nullopt);
  EXPECT_TRUE(Handled().empty());
}

TEST(LocalCommandListener, APeerTheListenerRefusesIsNeverAnswered) {
  const std::string name = CommandChannelName("refuse");
  bool called = false;
  TLocalCommandListener listener(
      name, [&](const std::string&) { return called = true; },
      [](const TLocalPeer&) { return false; });
  ExpectRaises<EOSError>([&] { SendLocalCommand(name, "do it", 300); },
                         "The program gave no answer");
  EXPECT_FALSE(called);
}

TEST(LocalCommandListener, TheNameIsHeldUntilTheListenerGoes) {
  const std::string name = CommandChannelName("held");
  {
    TLocalCommandListener first(name, [](const std::string&) { return true; });
    ExpectRaisesPrefix<EOSError>(
        [&] { TLocalCommandListener second(name, [](const std::string&) { return true; }); },
        "Cannot listen as");
  }
  TLocalCommandListener again(name, [](const std::string&) { return true; });
  EXPECT_EQ(SendLocalCommand(name, "x", 5000), std::optional<bool>(true));
}

// A listener that has stopped serving still holds its name; a command sent then is never
// answered, and its sender learns, once the name goes, that the listener (of this process)
// closed its end unanswered rather than that it said "0".
TEST(LocalCommandListener, ACommandLeftUnansweredByAListenerThatGoesIsToldApart) {
  const std::string name = CommandChannelName("going");
  {
    TLocalCommandListener serving(name, [](const std::string&) { return false; });
    const TLocalCommandAnswer said = AskLocalCommand(name, "x", 5000);
    EXPECT_TRUE(said.Reached);
    EXPECT_EQ(said.Pid, ::getpid());
    EXPECT_EQ(said.Done, std::optional<bool>(false)) << "its own \"0\"";
  }
  // `ask` sent while the listener no longer serves and still holds the name, which goes once the
  // sender has connected (`ask` passes the peer check it is given, which marks that).
  const auto leftUnanswered = [&](const std::function<void(const TLocalPeerCheck&)>& ask) {
    auto listener =
        std::make_unique<TLocalCommandListener>(name, [](const std::string&) { return true; });
    listener->StopServing();
    ExpectRaisesPrefix<EOSError>(
        [&] { TLocalCommandListener second(name, [](const std::string&) { return true; }); },
        "Cannot listen as");
    std::atomic<bool> connected{false};
    std::thread sender(ask, [&connected](const TLocalPeer& peer) {
      connected = true;
      return SameUserOrRoot(peer);
    });
    EXPECT_TRUE(WaitUntil([&] { return connected.load(); }, std::chrono::seconds(5)));
    listener.reset();
    sender.join();
  };
  std::optional<TLocalCommandAnswer> unanswered;
  leftUnanswered([&](const TLocalPeerCheck& trusted) {
    unanswered = AskLocalCommand(name, "x", 5000, trusted);
  });
  ASSERT_TRUE(unanswered.has_value());
  EXPECT_TRUE(unanswered->Reached);
  EXPECT_EQ(unanswered->Pid, ::getpid());
  EXPECT_EQ(unanswered->Done, std::nullopt) << "closed unanswered";
  // The same silence through SendLocalCommand raises.
  bool raised = false;
  leftUnanswered([&](const TLocalPeerCheck& trusted) {
    try {
      SendLocalCommand(name, "x", 5000, trusted);
    } catch (const EOSError&) {
      raised = true;
    }
  });
  EXPECT_TRUE(raised);
  EXPECT_FALSE(AskLocalCommand(name + "-nobody", "x", 5000).Reached);
}

// The kernel's word on a process: running, stopped (still there), ended and waiting to be reaped
// (gone), or none.
TEST(LocalCommandListener, AProcessLivesUntilItHasEnded) {
  EXPECT_TRUE(ProcessLives(::getpid()));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  ::kill(child, SIGSTOP);
  EXPECT_TRUE(WaitUntil([&] { return ProcessRunState(child) == 'T'; }, std::chrono::seconds(5)));
  EXPECT_TRUE(ProcessLives(child)) << "stopped is not gone";
  ::kill(child, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return ProcessRunState(child) == 'Z'; }, std::chrono::seconds(5)));
  EXPECT_FALSE(ProcessLives(child)) << "ended, not yet reaped";
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_FALSE(ProcessLives(child));
  EXPECT_EQ(ProcessRunState(child), 0);
  EXPECT_FALSE(ProcessLives(0));
}

TEST(LocalCommandListener, TheProgramOfAProcess) {
  EXPECT_EQ(ProcessExecutableBaseName(::getpid()), "platform_tests");
  EXPECT_EQ(ProcessExecutableBaseName(0x7ffffff0), "");
}

}  // namespace
}  // namespace halyard
