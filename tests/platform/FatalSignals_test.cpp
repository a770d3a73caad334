// Fatal signals leave a report and still end the process by the signal.
#include "platform/FatalSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Thread.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

TEST(FatalSignals, ACrashWritesItsReportAndTheProcessStillEndsByTheSignal) {
  fs::path folder = fs::path(::testing::TempDir()) / ("fatalsignals-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  struct Case {
    int signal;
    const char* text;
  };
  const Case cases[] = {{SIGSEGV, "Fatal signal 11 SIGSEGV (invalid memory access)"},
                        {SIGABRT, "Fatal signal 6 SIGABRT (abort)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallFatalSignalHandlers("/nonexistent-first");
      InstallFatalSignalHandlers(folder.string());  // a second call only moves the folder
      ::raise(c.signal);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal);
    fs::path report = folder / FatalSignalReportName(child, c.signal);
    ASSERT_TRUE(fs::exists(report)) << report;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind(c.text, 0), 0u) << text.str();
    EXPECT_NE(text.str().find("process id: " + std::to_string(child)), std::string::npos);
    EXPECT_NE(text.str().find("call stack:\n"), std::string::npos);
    EXPECT_EQ(fs::status(report).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
  fs::remove_all(folder);
}

__attribute__((noinline)) int Recurse(volatile char* previous, int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(previous ? previous[0] + 1 : 0);
  if (depth < 0) return frame[0];  // never: keeps the recursion from being seen as endless
  return Recurse(frame, depth + 1) + frame[1];
}

class TOverflowingThread : public TThread {
 public:
  TOverflowingThread() : TThread(true) {}

 protected:
  void Execute() override { Recurse(nullptr, 0); }
};

// A handler needs a stack to run on, and an overflowed thread has none left of its own.
TEST(FatalSignals, AStackOverflowOnAThreadOfOursIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports stack overflows itself";
#endif
  fs::path folder = fs::path(::testing::TempDir()) / ("overflow-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallFatalSignalHandlers(folder.string());
    TOverflowingThread thread;
    thread.Start();
    thread.WaitFor();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  fs::path report = folder / FatalSignalReportName(child, SIGSEGV);
  ASSERT_TRUE(fs::exists(report)) << "no report from the overflowed thread";
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("Fatal signal 11 SIGSEGV (invalid memory access)", 0), 0u);
  fs::remove_all(folder);
}

TEST(FatalSignals, ReportFilesAreNewOwnerOnlyFilesAndNothingIsWrittenThroughALink) {
  fs::path folder = fs::path(::testing::TempDir()) / ("ownerfile-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  auto read = [](const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  { std::ofstream(folder / "taken.txt") << "earlier"; }
  { std::ofstream(folder / "victim.txt") << "precious"; }
  fs::create_symlink(folder / "victim.txt", folder / "link.txt");
  struct Case {
    const char* name;
    fs::path path;
    bool written;
  };
  const Case cases[] = {
      {"a new file", folder / "report.txt", true},
      {"a name that is taken", folder / "taken.txt", false},
      {"a symbolic link", folder / "link.txt", false},
      {"a folder that does not exist", folder / "missing" / "report.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteOwnerOnlyFile(c.path.string(), "report text"), c.written);
  }
  EXPECT_EQ(read(folder / "report.txt"), "report text");
  EXPECT_EQ(fs::status(folder / "report.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read(folder / "taken.txt"), "earlier");
  EXPECT_EQ(read(folder / "victim.txt"), "precious");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace halyard
