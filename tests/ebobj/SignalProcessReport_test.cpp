// The process state report on request: names, the report folder, the switch of the requesting
// copy, and reports written when another process asks.
#include "ebobj/SignalProcessReport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/DateUtils.h"
#include "core/ebException.h"
#include "core/ebSyncObjs.h"
#include "platform/LocalRequestChannel.h"
#include "support/LinesLog.h"
#include "support/RawLocalSocket.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

std::string Pid() {
  return std::to_string(::getpid());
}

// A request to this process's report thread that is queued at once; its answer is read later.
int QueueRequest() {
  return ConnectLocalTestSocket(kSignalProcessReportListenerPrefix +
                               TSignalProcessReport::EventName());
}

class SignalProcessReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FRoot = MakeTestFolder("statereport");
    fs::create_directories(FRoot / "Data" / "Log");
    SetCmdLineParams(std::vector<std::string>{"-target=" + (FRoot / "Data").string() + "/"});
  }
  void TearDown() override {
    SetCmdLineParams(std::vector<std::string>{});
    fs::remove_all(FRoot);
  }

  // The reports in the folder, sorted by name.
  std::vector<fs::path> Reports(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (entry.path().filename().string().rfind(TSignalProcessReport::EventName() + "-", 0) == 0)
        found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  }
  std::vector<fs::path> WaitForReports(const fs::path& folder, std::size_t count) {
    for (int i = 0; i < 5000 && Reports(folder).size() < count; ++i) TThread::Sleep(1);
    return Reports(folder);
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path FRoot;
};

TEST_F(SignalProcessReportTest, NamesCarryTheProcessIdAndTheFileTheTimeToTheMillisecond) {
  EXPECT_EQ(TSignalProcessReport::EventName(4711), "signalprocessreport_pid=4711");
  EXPECT_EQ(TSignalProcessReport::EventName(), "signalprocessreport_pid=" + Pid());
  EXPECT_EQ(TSignalProcessReport::LogFileName(EncodeDateTime(2024, 1, 2, 3, 4, 5, 678)),
            "signalprocessreport_pid=" + Pid() + "-20240102030405678.txt");
}

TEST_F(SignalProcessReportTest, TheReportFolderIsTheTargetsFolderOrItsLogFolder) {
  fs::create_directories(FRoot / "Bare");
  fs::create_directories(FRoot / "Upper" / "LOG");
  std::string root = FRoot.string() + "/";
  struct Case {
    const char* name;
    std::string target;
    std::string expected;
  };
  const Case cases[] = {
      {"folder with a Log folder", root + "Data/", root + "Data/Log/"},
      {"folder without one", root + "Bare/", root + "Bare/"},
      {"a log folder in other letters", root + "Upper/", root + "Upper/LOG/"},
      {"the folder part of a value without a trailing delimiter", root + "Data", root},
      {"a program file named as target", root + "Data/Halyard", root + "Data/Log/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCmdLineParams(std::vector<std::string>{"-target", c.target});
    EXPECT_EQ(TSignalProcessReport::LogPath(), c.expected);
  }
}

TEST_F(SignalProcessReportTest, TheSwitchPrintsUsageOrReportsFailureWithANonZeroExitCode) {
  std::string own = Pid();  // no report thread runs in this test, so nothing listens
  struct Case {
    const char* name;
    std::vector<std::string> params;
    bool requested;
    int exitCode;
    std::string output;
    std::string errorStart;
  };
  const Case cases[] = {
      {"absent", {"-target=x"}, false, 0, "", ""},
      {"zero", {"-signalprocessreport_pid=0"}, true, 0, kSignalProcessReportUsage, ""},
      {"not a number", {"-signalprocessreport_pid=abc"}, true, 0, kSignalProcessReportUsage, ""},
      {"value in the next parameter, nobody listening",
       {"-signalprocessreport_pid", own},
       true,
       1,
       "",
       "Could not signal event signalprocessreport_pid=" + own + ": No process " + own +
           " is listening"},
      {"negative",
       {"/signalprocessreport_pid=-5"},
       true,
       1,
       "",
       "Could not signal event signalprocessreport_pid=-5: Invalid process id -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSignalSwitchOutcome outcome = TSignalProcessReport::RunSignalSwitch(c.params);
    EXPECT_EQ(outcome.Requested, c.requested);
    EXPECT_EQ(outcome.ExitCode, c.exitCode);
    EXPECT_EQ(outcome.Output, c.output);
    EXPECT_EQ(outcome.ErrorOutput.rfind(c.errorStart, 0), 0u) << outcome.ErrorOutput;
  }
}

TEST_F(SignalProcessReportTest, ARequestFromASecondProcessWritesAReportIntoTheLogFolder) {
  TSignalProcessReport reporter(false);
  reporter.Start();
  std::string parent = Pid();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The second copy: only the switch, as the program would run it.
    TSignalSwitchOutcome outcome =
        TSignalProcessReport::RunSignalSwitch({"-signalprocessreport_pid=" + parent});
    bool printed = outcome.Output == "Signalled event signalprocessreport_pid=" + parent +
                                         " to generate process state report\n";
    ::_exit(outcome.ExitCode == 0 && printed ? 0 : 1 + outcome.ExitCode);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<fs::path> reports = WaitForReports(FRoot / "Data" / "Log", 1);
  ASSERT_EQ(reports.size(), 1u);
  std::string text = Read(reports[0]);
  EXPECT_EQ(text.rfind("Process state report\r\n", 0), 0u);
  EXPECT_NE(text.find("process id         : " + parent + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("thread " + parent + " \""), std::string::npos) << text;
  EXPECT_NE(text.find("(main thread)"), std::string::npos);
  EXPECT_NE(text.find("(reporting thread)"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(FRoot / "Data" / "Log"), fs::directory_iterator()),
            1)
      << "no partial file is left behind";
}

TEST_F(SignalProcessReportTest, AFailedReportLeavesALineAndTheNextRequestIsServed) {
  TSignalProcessReport reporter(true);
  std::atomic<int> calls{0};
  reporter.SetReportBuilder([&]() -> std::string {
    if (++calls == 1) throw EQDException("disk full");
    return "second report";
  });
  reporter.Start();
  ::testing::internal::CaptureStderr();
  TSignalProcessReport::Signal(::getpid());
  for (int i = 0; i < 5000 && calls < 1; ++i) TThread::Sleep(1);
  TSignalProcessReport::Signal(::getpid());
  std::vector<fs::path> reports = WaitForReports(FRoot / "Data" / "Log", 1);
  std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(Read(reports[0]), "second report");
  EXPECT_NE(errors.find("Failed to output signalprocessreport_pid=" + Pid() +
                        ": EQDException : disk full"),
            std::string::npos)
      << errors;
}

TEST_F(SignalProcessReportTest, ReportsWrittenInQuickSuccessionGetDifferentNames) {
  TSignalProcessReport reporter(true);
  reporter.SetReportBuilder([] { return std::string("short"); });
  std::string first = reporter.WriteReport();
  std::string second = reporter.WriteReport();
  EXPECT_NE(first, second);
  EXPECT_EQ(Reports(FRoot / "Data" / "Log").size(), 2u);
  EXPECT_EQ(reporter.ReportsWritten(), 2);
}

TEST_F(SignalProcessReportTest, ASquattedListenerNameIsLoggedAndTheProgramStartsAnyway) {
  // Another local user can bind the name of this process before it starts.
  const std::string name = "halyard/signalprocessreport_pid=" + Pid();
  TLocalRequestListener squatter(name);
  const std::string reason = "Cannot listen as \"" + name + "\": Address already in use";
  {
    TSignalProcessReport reporter(false);
    EXPECT_FALSE(reporter.Listening());
    EXPECT_EQ(reporter.ListenError(), reason);
    reporter.Start();
  }

  auto log = MakeRef<TLinesLog>();
  StartTestFramework({.Log = log});
  EXPECT_NO_THROW(InitializeSignalProcessReport());
  FinalizeSignalProcessReport();
  StopTestFramework();
  std::vector<TLoggedCall> logged;
  for (const TLoggedCall& call : log->Calls())
    if (call.Message == "Process state reports are not available: ") logged.push_back(call);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Level, 2);
  EXPECT_EQ(logged[0].Value, reason);
}

TEST_F(SignalProcessReportTest, ASecondListenerForTheSameProcessDoesNotListen) {
  TSignalProcessReport reporter(true);
  TSignalProcessReport second(true);
  EXPECT_TRUE(reporter.Listening());
  EXPECT_FALSE(second.Listening());
}

TEST_F(SignalProcessReportTest, RequestsArrivingDuringAReportLeadToOneFurtherReport) {
  TSignalProcessReport reporter(true);
  TPxaEvent release(true, false);
  std::atomic<int> started{0};
  reporter.SetReportBuilder([&] {
    if (++started == 1) WaitForSingleObject(release.Handle(), 10000);
    return std::string("report");
  });
  reporter.Start();
  TSignalProcessReport::Signal(::getpid());
  for (int i = 0; i < 5000 && started < 1; ++i) TThread::Sleep(1);
  ASSERT_EQ(started.load(), 1);
  // Two requests wait while the first report is still being written.
  int queued[2];
  for (int& fd : queued) ASSERT_GE(fd = QueueRequest(), 0);
  release.Signal();
  for (int fd : queued) EXPECT_EQ(ReadAnswerAndClose(fd), kLocalRequestAccepted);
  // A later request is answered only once the thread waits again, so every report the two
  // waiting requests caused has been written by the time the third one is done.
  for (int i = 0; i < 5000 && reporter.ReportsWritten() < 2; ++i) TThread::Sleep(1);
  TSignalProcessReport::Signal(::getpid());
  std::vector<fs::path> reports = WaitForReports(FRoot / "Data" / "Log", 3);
  for (int i = 0; i < 5000 && reporter.ReportsWritten() < 3; ++i) TThread::Sleep(1);
  EXPECT_EQ(reporter.ReportsWritten(), 3);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_NE(reports[0], reports[1]) << "each report has its own millisecond stamp";
}

TEST_F(SignalProcessReportTest, ClosingWithoutARequestEndsTheThreadAndStopsListening) {
  {
    TSignalProcessReport reporter(false);
    reporter.Start();
  }
  EXPECT_THROW(TSignalProcessReport::Signal(::getpid()), EOSError);
  EXPECT_TRUE(Reports(FRoot / "Data" / "Log").empty());
}

TEST_F(SignalProcessReportTest, WithTheSwitchTheProgramPrintsItsOutcomeAndEndsWithoutStarting) {
  constexpr int kStartedNormally = 7;
  struct Case {
    const char* name;
    std::vector<std::string> params;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {"usage for zero", {"-signalprocessreport_pid=0"}, 0, kSignalProcessReportUsage},
      {"usage for a value that is not a number",
       {"-signalprocessreport_pid", "abc"},
       0,
       kSignalProcessReportUsage},
      {"no switch: the program starts", {"-target=x"}, kStartedNormally, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::close(output[0]);
      SetCmdLineParams(c.params);
      TSignalProcessReport::SignalEventAndExit();
      std::fflush(stdout);
      ::_exit(kStartedNormally);
    }
    ::close(output[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof(buffer))) > 0;)
      printed.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    EXPECT_EQ(printed, c.output);
  }
}

}  // namespace
}  // namespace halyard
