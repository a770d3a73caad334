#include "Halyard/HalyardSingleInstance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ApplicationEnd.h"
#include "core/UserMessages.h"
#include "platform/ChildProcess.h"
#include "support/RawLocalSocket.h"
#include "support/RunAsUser.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Records the commands; a stop is answered `Ends` at once, or kept unanswered (`Answers` false)
// in `Replies`.
class TRecordedCopy : public IHalyardInstanceTarget {
 public:
  std::vector<std::string> Calls;
  bool Ends = true;
  bool Answers = true;
  std::vector<THalyardStopReply> Replies;
  void Shutdown(THalyardStopReply reply) override {
    Calls.push_back("shutdown");
    if (Answers)
      reply.Give(Ends);
    else
      Replies.push_back(reply);
  }
  bool OpenPDF(const std::string& path) override {
    Calls.push_back("open " + path);
    return true;
  }
};

TEST(HalyardSingleInstance, CommandsTakeOnlyPDFFiles) {
  ScopedFolder folder("instance-commands");
  const std::string pdf = folder.Write("Referral \xC3\xA4.pdf", "%PDF-1.4\n");
  const std::string text = folder.Write("notes.pdf.txt", "plain text");
  const std::string shortFile = folder.Write("short.pdf", "%PDF");
  struct Case {
    std::string command;
    bool answer;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"shutdown", true, {"shutdown"}},
      {"open-pdf " + pdf, true, {"open " + pdf}},
      {"open-pdf " + text, false, {}},
      {"open-pdf " + shortFile, false, {}},
      {"open-pdf " + folder.File("missing.pdf"), false, {}},
      {"open-pdf " + folder.Path(), false, {}},
      {"open-pdf ", false, {}},
      {"SHUTDOWN", false, {}},
      {"stop", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TRecordedCopy copy;
    EXPECT_EQ(ServeHalyardCommand(c.command, copy), c.answer);
    EXPECT_EQ(copy.Calls, c.calls);
  }
}

// "shutdown" answers what the copy's user answered; a copy whose answer does not come within the
// wait stays (its question counts as "No"); an answer is given once, the first one holding.
TEST(HalyardSingleInstance, AStopIsAnsweredAsTheCopysUserAnswered) {
  TRecordedCopy stays;
  stays.Ends = false;
  EXPECT_FALSE(ServeHalyardCommand("shutdown", stays));
  TRecordedCopy silent;
  silent.Answers = false;
  EXPECT_FALSE(ServeHalyardCommand("shutdown", silent, 50));
  ASSERT_EQ(silent.Replies.size(), 1u);
  silent.Replies.front().Give(true);
  EXPECT_EQ(silent.Replies.front().Wait(0), std::optional<bool>(true));
  silent.Replies.front().Give(false);
  EXPECT_EQ(silent.Replies.front().Wait(0), std::optional<bool>(true)) << "the first answer holds";
  // Answered from another thread while the listener waits.
  struct TAnswersLater : IHalyardInstanceTarget {
    std::thread Answerer;
    void Shutdown(THalyardStopReply reply) override {
      Answerer = std::thread([reply] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        reply.Give(true);
      });
    }
    bool OpenPDF(const std::string&) override { return false; }
  } later;
  EXPECT_TRUE(ServeHalyardCommand("shutdown", later, 10000));
  later.Answerer.join();
}

// Until the tray application runs, a shutdown is kept and served the moment it is attached (once),
// a document refused; attached, both go straight through; detached (the application has ended),
// a later shutdown is answered at once.
TEST(HalyardSingleInstance, AShutdownWhileTheCopyStartsIsServedOnceTheApplicationRuns) {
  ScopedFolder folder("instance-starting");
  const std::string pdf = folder.Write("letter.pdf", "%PDF-1.4\n");
  THalyardStartingTarget target;
  EXPECT_FALSE(ServeHalyardCommand("open-pdf " + pdf, target)) << "no application to take it";
  const THalyardStopReply first;
  const THalyardStopReply second;
  target.Shutdown(first);
  target.Shutdown(second);
  EXPECT_TRUE(target.ShutdownKept());
  EXPECT_EQ(first.Wait(0), std::nullopt) << "kept unanswered until the application runs";
  TRecordedCopy application;
  application.Ends = false;
  target.Attach(&application);
  EXPECT_EQ(application.Calls, (std::vector<std::string>{"shutdown", "shutdown"}));
  EXPECT_EQ(first.Wait(0), std::optional<bool>(false)) << "the application's answer";
  EXPECT_EQ(second.Wait(0), std::optional<bool>(false));
  EXPECT_FALSE(target.ShutdownKept());
  EXPECT_TRUE(ServeHalyardCommand("open-pdf " + pdf, target));
  EXPECT_EQ(application.Calls, (std::vector<std::string>{"shutdown", "shutdown", "open " + pdf}));
  // Ended (detached): the copy is ending, a stop is answered so at once.
  target.Attach(nullptr);
  EXPECT_TRUE(ServeHalyardCommand("shutdown", target, 0));
  EXPECT_EQ(application.Calls.size(), 3u) << "a detached application is not reached";
  // A copy that never ran answers its kept stops as it goes.
  const THalyardStopReply kept;
  {
    THalyardStartingTarget never;
    never.Shutdown(kept);
  }
  EXPECT_EQ(kept.Wait(0), std::optional<bool>(true));
}

// A copy that has decided to end answers "ends" at once, whatever its application's loop does:
// a loop told to return never comes to a stop posted there.
TEST(HalyardSingleInstance, AnEndingCopyAnswersEndsAtOnce) {
  struct TClearEnding {
    ~TClearEnding() { ClearApplicationEnding(); }
  } clear;
  TRecordedCopy deaf;
  deaf.Answers = false;
  THalyardStartingTarget target;
  target.Attach(&deaf);
  EXPECT_FALSE(ServeHalyardCommand("shutdown", target, 0)) << "running: the loop answers";
  MarkApplicationEnding();
  EXPECT_TRUE(ServeHalyardCommand("shutdown", target, 0));
  EXPECT_EQ(deaf.Calls, std::vector<std::string>{"shutdown"}) << "the ending copy's loop is not asked";
  // Kept while the copy started, a stop is answered as the copy ends.
  THalyardStartingTarget starting;
  const THalyardStopReply kept;
  starting.Shutdown(kept);
  EXPECT_EQ(kept.Wait(0), std::optional<bool>(true));
}

TEST(HalyardSingleInstance, TheNameAndTheRunningCopyTest) {
  EXPECT_EQ(HalyardInstanceName(1000, "Halyard"), "halyard-1000-Halyard");
  EXPECT_EQ(HalyardInstanceName(), HalyardInstanceName(::geteuid(), "Halyard_tests"));
  EXPECT_TRUE(IsRunningCopyOf({::getpid(), ::geteuid()}, "Halyard_tests"));
  EXPECT_FALSE(IsRunningCopyOf({::getpid(), ::geteuid()}, "Halyard"));
  EXPECT_FALSE(IsRunningCopyOf({::getpid(), ::geteuid() + 1}, "Halyard_tests"));
}

// Copies of the stand-in program under chosen file names in folders of their own, each started
// as a running copy that records what it is asked.
class HalyardCopiesTest : public ::testing::Test {
 protected:
  struct TCopy {
    TChildProcess* Process = nullptr;
    std::string Record;
  };

  // A copy still running is ended, so that the next test finds the name free.
  void TearDown() override {
    // Kill never touches a process already waited for (its number may be another's by now).
    for (auto& process : FProcesses) process->Kill();
  }

  // Starts the stand-in as `programName` holding the name of a copy called "Halyard"; waits
  // until it listens.
  TCopy StartCopy(const std::string& folder, const std::string& programName,
                  const std::string& onShutdown = "stop", const std::string& stall = "") {
    std::filesystem::create_directories(FFolder.File(folder));
    const std::string program = FFolder.File(folder + "/" + programName);
    std::filesystem::copy_file(HALYARD_INSTANCE_PEER, program,
                               std::filesystem::copy_options::overwrite_existing);
    TCopy copy;
    copy.Record = FFolder.File(folder + "/record.txt");
    TSpawnRequest request;
    request.Arguments = {program, FName, copy.Record, onShutdown, "2000"};
    if (!stall.empty()) request.Arguments.push_back(stall);
    FProcesses.push_back(std::make_unique<TChildProcess>(request));
    copy.Process = FProcesses.back().get();
    EXPECT_TRUE(WaitUntil([&] { return Held(); }, std::chrono::seconds(10)))
        << "the copy never listened";
    return copy;
  }
  bool Held() {
    const int fd = ConnectLocalTestSocket(FName);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  // The process has stopped itself (SIGSTOP) and waits to go on.
  static bool Stalled(pid_t pid) { return ProcessRunState(pid) == 'T'; }
  static std::string Recorded(const TCopy& copy) {
    std::ifstream file(copy.Record);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  ScopedFolder FFolder{"instance-copies"};
  std::vector<std::unique_ptr<TChildProcess>> FProcesses;
  const std::string FName = "halyard-test-" + std::to_string(::getpid()) + "-Halyard";
};

TEST_F(HalyardCopiesTest, APDFReachesTheRunningCopyIntactAndATextFileDoesNot) {
  TCopy copy = StartCopy("elsewhere", "Halyard");
  const std::string pdf = FFolder.Write("Referral \xC3\xA4.pdf", "%PDF-1.7\n");
  const std::string text = FFolder.Write("letter.pdf.txt", "Dear colleague");
  EXPECT_EQ(ForwardPDFToHalyardCopy(FName, "Halyard", pdf), std::optional<bool>(true));
  EXPECT_EQ(ForwardPDFToHalyardCopy(FName, "Halyard", text), std::optional<bool>(false));
  EXPECT_EQ(ForwardPDFToHalyardCopy(FName, "Halyard", FFolder.File("gone.pdf")),
            std::optional<bool>(false));
  EXPECT_EQ(Recorded(copy), "open-pdf " + pdf + "\n");
  // The new start tells the user of a refused document and ends either way.
  std::vector<std::string> shown;
  SetMessageBoxHook([&](TMsgDlgType, const std::string& message) { shown.push_back(message); });
  EXPECT_TRUE(ForwardPDFOrReport(FName, "Halyard", pdf));
  EXPECT_TRUE(ForwardPDFOrReport(FName, "Halyard", text));
  EXPECT_FALSE(ForwardPDFOrReport(FName + "-none", "Halyard", pdf));
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Not a PDF file: " + text});
  EXPECT_EQ(PostShutdownToHalyardCopy(FName, "Halyard"), THalyardStopAnswer::Ends);
  ASSERT_EQ(copy.Process->Wait(10000), TWaitOutcome::Ended);
  EXPECT_EQ(copy.Process->ExitCode(), 0);
}

TEST_F(HalyardCopiesTest, ANewStartStopsTheCopyAndTakesTheNameOver) {
  TCopy old = StartCopy("old", "Halyard");
  auto listener =
      TakeOverHalyardName(FName, "Halyard", [](const std::string&) { return true; }, 10000);
  ASSERT_NE(listener, nullptr);
  ASSERT_EQ(old.Process->Wait(10000), TWaitOutcome::Ended);
  EXPECT_EQ(old.Process->ExitCode(), 0);
  EXPECT_EQ(Recorded(old), "shutdown\n");
}

TEST_F(HalyardCopiesTest, ACopyThatStaysKeepsTheNameAndTheNewStartGivesUp) {
  TCopy stays = StartCopy("stays", "Halyard", "stay");
  EXPECT_EQ(PostShutdownToHalyardCopy(FName, "Halyard"), THalyardStopAnswer::Stays);
  // Kept by its user, the copy is not waited for: the new start gives up at once, long before
  // the name's wait would end.
  const auto start = std::chrono::steady_clock::now();
  auto listener =
      TakeOverHalyardName(FName, "Halyard", [](const std::string&) { return true; }, 60000, 20);
  EXPECT_EQ(listener, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(Recorded(stays), "shutdown\nshutdown\n");
  // The stand-in itself reports it as the program does.
  TSpawnRequest second;
  second.Arguments = {FFolder.File("stays/Halyard"), FName, FFolder.File("second.txt"), "stop",
                      "300"};
  second.Capture = true;
  TChildProcess process(second);
  ASSERT_EQ(process.Wait(10000), TWaitOutcome::Ended);
  EXPECT_EQ(process.ExitCode(), 1);
  EXPECT_EQ(process.Output(), std::string(kHalyardStillRunningText) + "\n");
}

// A copy that gives no answer within the new start's wait is not answering: the new start gives
// up, and "-killrunning" would report it so.
TEST_F(HalyardCopiesTest, ACopyThatDoesNotAnswerInTimeIsNotAnswering) {
  TCopy silent = StartCopy("silent", "Halyard", "silent");
  EXPECT_EQ(PostShutdownToHalyardCopy(FName, "Halyard", 300), THalyardStopAnswer::NotAnswering);
  EXPECT_EQ(TakeOverHalyardName(FName, "Halyard", [](const std::string&) { return true; }, 60000,
                                20, 300),
            nullptr);
  EXPECT_TRUE(Held()) << "the copy still holds its name";
}

// The old copy stops (SIGSTOP) at each step of its end, for longer than the new start's wait for
// the name: when it has decided to end and its loop has not returned, while its threads drain
// after it answered, and when its listener has stopped serving with the name still held (the new
// start's command then finds the end closed unanswered). It ends by itself (a restart, or a
// shut-down with a second start coming) or because the new start asked it. Each time the new
// start takes the name over and the old copy ends: one copy runs.
TEST_F(HalyardCopiesTest, ANewStartTakesOverFromACopyStoppedAtEachStepOfItsEnd) {
  const struct {
    const char* Road;
    bool EndsByItself;
  } roads[] = {{"restart", true}, {"second start", false}};
  for (const auto& road : roads) {
    for (const std::string step : {"loop", "drain", "closing"}) {
      if (HasFatalFailure()) return;
      SCOPED_TRACE(std::string(road.Road) + ", stopped at " + step);
      TCopy old = StartCopy(std::string(road.EndsByItself ? "r-" : "s-") + step, "Halyard",
                            "stop", step);
      const pid_t pid = old.Process->Id();
      if (road.EndsByItself) {
        ASSERT_EQ(::kill(pid, SIGUSR1), 0);
      }
      // Stopped before it is asked: the new start's command waits for it.
      const bool stopsFirst = road.EndsByItself && step != "drain";
      if (stopsFirst) {
        ASSERT_TRUE(WaitUntil([&] { return Stalled(pid); }, std::chrono::seconds(10)));
      }
      std::unique_ptr<TLocalCommandListener> taken;
      std::thread newStart([&] {
        taken = TakeOverHalyardName(
            FName, "Halyard", [](const std::string&) { return true; }, 200, 10, 20000);
      });
      // Asked while stopped (the command is in its queue) or stopped after its answer: longer
      // than the new start's 200 ms wait for the name either way.
      const bool stalled = WaitUntil([&] { return Stalled(pid); }, std::chrono::seconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      ::kill(pid, SIGCONT);
      newStart.join();
      ASSERT_TRUE(stalled) << Recorded(old);
      EXPECT_NE(taken, nullptr) << "the new start gave up; " << Recorded(old);
      ASSERT_EQ(old.Process->Wait(10000), TWaitOutcome::Ended);
      EXPECT_EQ(old.Process->ExitCode(), 0);
      EXPECT_NE(Recorded(old).find("stalled " + step), std::string::npos) << Recorded(old);
      taken.reset();
    }
  }
}

// Fifty restarts and fifty second starts in a row beside two busy loops: each new copy (its own
// process) takes over and the old one ends; one copy runs after each.
TEST_F(HalyardCopiesTest, FiftyRestartsAndSecondStartsBesideBusyLoopsLeaveOneCopy) {
  for (int busy = 0; busy < 2; ++busy) {
    TSpawnRequest loop;
    loop.Arguments = {"/bin/sh", "-c", "while :; do :; done"};
    FProcesses.push_back(std::make_unique<TChildProcess>(loop));
  }
  TCopy running = StartCopy("chain", "Halyard");
  for (const bool restart : {true, false}) {
    for (int turn = 0; turn < 50; ++turn) {
      if (HasFatalFailure()) return;
      SCOPED_TRACE((restart ? "restart " : "second start ") + std::to_string(turn));
      TSpawnRequest next;
      next.Arguments = {FFolder.File("chain/Halyard"), FName,
                        FFolder.File("chain/record-" + std::to_string(turn) + ".txt"), "stop",
                        "15000"};
      FProcesses.push_back(std::make_unique<TChildProcess>(next));
      TCopy taking{FProcesses.back().get(), next.Arguments[2]};
      // A restart starts the new copy and then ends by itself.
      if (restart) ::kill(running.Process->Id(), SIGUSR1);
      ASSERT_EQ(running.Process->Wait(20000), TWaitOutcome::Ended);
      EXPECT_EQ(running.Process->ExitCode(), 0);
      // The new copy holds the name and runs on.
      ASSERT_TRUE(WaitUntil([&] { return Held(); }, std::chrono::seconds(20)));
      EXPECT_EQ(taking.Process->Wait(50), TWaitOutcome::TimedOut)
          << "the new copy ended: " << taking.Process->ExitCode();
      running = taking;
    }
  }
}

TEST_F(HalyardCopiesTest, AProgramOfAnotherNameIsNoCopyAndIsNeverAsked) {
  TCopy other = StartCopy("other", "Halyard2");
  const std::string pdf = FFolder.Write("a.pdf", "%PDF-1.7\n");
  EXPECT_EQ(ForwardPDFToHalyardCopy(FName, "Halyard", pdf), std::nullopt);
  EXPECT_EQ(PostShutdownToHalyardCopy(FName, "Halyard"), THalyardStopAnswer::NoCopy);
  EXPECT_EQ(TakeOverHalyardName(FName, "Halyard", [](const std::string&) { return true; }, 200,
                                20),
            nullptr);
  EXPECT_EQ(Recorded(other), "");
}

// Another user holding the name where it used to lie (the abstract namespace) neither keeps the
// program from starting nor is asked anything: the name lies in this user's private folder.
TEST_F(HalyardCopiesTest, ASquatterOfAnotherUserStopsNoStartAndIsNeverAsked) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "needs root to listen as another user";
  TAbstractNameSquatter squatter(65534, {FName});
  ASSERT_TRUE(squatter.Holding());
  EXPECT_FALSE(Held());
  const std::string pdf = FFolder.Write("a.pdf", "%PDF-1.7\n");
  EXPECT_EQ(ForwardPDFToHalyardCopy(FName, "Halyard_tests", pdf), std::nullopt);
  std::vector<std::string> asked;
  auto listener = TakeOverHalyardName(
      FName, "Halyard_tests",
      [&](const std::string& command) {
        asked.push_back(command);
        return true;
      },
      2000, 20);
  ASSERT_NE(listener, nullptr) << "the start gave up";
  EXPECT_EQ(ForwardPDFToHalyardCopy(FName, "Halyard_tests", pdf), std::optional<bool>(true));
  EXPECT_EQ(asked, std::vector<std::string>{"open-pdf " + pdf});
}

}  // namespace
}  // namespace halyard
