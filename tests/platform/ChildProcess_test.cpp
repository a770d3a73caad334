// Child processes started from an argument vector: arguments, exit codes, pipes, environment,
// working folder and time-outs.
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Runs the request in capture mode to its end and returns the child.
std::unique_ptr<TChildProcess> RunCaptured(TSpawnRequest request) {
  request.Capture = true;
  auto child = std::make_unique<TChildProcess>(request);
  EXPECT_EQ(child->Wait(10000), TWaitOutcome::Ended);
  return child;
}

TEST(TChildProcess, EachArgumentReachesTheChildAsOneArgument) {
  const std::vector<std::string> values = {
      "two words", "quote\"inside", "'single'", "$HOME", "a;b|c&d", "", "back\\slash", "*"};
  TSpawnRequest request;
  request.Arguments = {"/usr/bin/printf", "[%s]\\n"};
  request.Arguments.insert(request.Arguments.end(), values.begin(), values.end());
  auto child = RunCaptured(request);
  std::string expected;
  for (const std::string& value : values) expected += "[" + value + "]\n";
  EXPECT_EQ(child->Output(), expected);
  EXPECT_EQ(child->ExitCode(), 0);
}

// A program given open is the file behind the descriptor, whatever its name holds by then: a
// script and a binary, each after another file took its name.
TEST(TChildProcess, AProgramGivenOpenRunsWhateverItsNameHoldsByThen) {
  ScopedFolder folder("spawnfd");
  const std::string script = folder.File("tool");
  std::ofstream(script) << "#!/bin/sh\necho opened \"$0\" \"$1\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::string binary = folder.File("printer");
  std::filesystem::copy_file("/usr/bin/printf", binary);
  for (const std::string& program : {script, binary}) {
    SCOPED_TRACE(program);
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::filesystem::remove(program);
    std::ofstream(program) << "#!/bin/sh\necho planted\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    TSpawnRequest request;
    request.Arguments = {program, "[%s]"};
    request.ProgramFile = fd;
    auto child = RunCaptured(request);
    ::close(fd);
    EXPECT_EQ(child->Output(), program == script ? "opened /proc/self/fd/3 [%s]\n" : "[]");
    EXPECT_EQ(child->ExitCode(), 0);
  }
}

TEST(TChildProcess, ReportsExitCodesAndSignals) {
  struct Case {
    const char* script;
    int exitCode;
  };
  const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}, {"kill -9 $$", 128 + 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TSpawnRequest request;
    request.Arguments = {"/bin/sh", "-c", c.script};
    TChildProcess child(request);
    EXPECT_EQ(child.Wait(kInfiniteWait), TWaitOutcome::Ended);
    EXPECT_EQ(child.ExitCode(), c.exitCode);
  }
}

TEST(TChildProcess, FeedsInputAndCollectsOutputWithoutBlocking) {
  // Far more than a pipe holds in either direction, so feeding and draining must interleave.
  std::string input;
  for (int line = 0; input.size() < 1 << 20; ++line) input += "line " + std::to_string(line) + "\n";
  TSpawnRequest request;
  request.Arguments = {"cat"};  // found on PATH
  request.Input = input;
  EXPECT_EQ(RunCaptured(request)->Output(), input);
}

TEST(TChildProcess, StandardErrorJoinsStandardOutput) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c", "echo out; echo err >&2; echo out2"};
  EXPECT_EQ(RunCaptured(request)->Output(), "out\nerr\nout2\n");
}

TEST(TChildProcess, AChildThatStopsReadingEndsTheInputQuietly) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c", "exec 0<&-; echo closed"};
  request.Input = std::string(1 << 20, 'x');
  auto child = RunCaptured(request);
  EXPECT_EQ(child->Output(), "closed\n");
}

TEST(TChildProcess, UsesTheGivenEnvironmentAndWorkingFolder) {
  ScopedFolder folder;
  const std::string realFolder = std::filesystem::canonical(folder.Path()).string();
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c", "pwd -P; printf '%s|%s\\n' \"$ONLY\" \"$HOME\""};
  request.WorkingDirectory = folder.Path();
  request.Environment = std::vector<std::string>{"ONLY=one value"};
  EXPECT_EQ(RunCaptured(request)->Output(), realFolder + "\none value|\n");
}

TEST(TChildProcess, RaisesWhenTheProgramCannotStart) {
  ScopedFolder folder;
  const std::string notExecutable = folder.Path() + "/data.txt";
  { std::ofstream(notExecutable) << "text\n"; }
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
    int error;
  };
  const Case cases[] = {{{"/no/such/program"}, "", ENOENT},
                        {{"no-such-program-on-path"}, "", ENOENT},
                        {{"/bin/sh", "-c", "true"}, "/no/such/folder", ENOENT},
                        {{notExecutable}, "", EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    TSpawnRequest request;
    request.Arguments = c.arguments;
    request.WorkingDirectory = c.folder;
    request.Capture = true;
    try {
      TChildProcess child(request);
      ADD_FAILURE() << "started";
    } catch (const ESpawnError& e) {
      EXPECT_EQ(e.Error(), c.error);
      EXPECT_EQ(e.Message().rfind("System Error.  Code: " + std::to_string(c.error) + ".\n", 0),
                0u);
    }
  }
}

TEST(TChildProcess, ATimedOutChildKeepsRunning) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sleep", "30"};
  request.Capture = true;
  TChildProcess child(request);
  EXPECT_EQ(child.Wait(50), TWaitOutcome::TimedOut);
  EXPECT_EQ(child.ExitCode(), 0);
  EXPECT_EQ(::kill(child.Id(), 0), 0);
  ::kill(child.Id(), SIGKILL);
  EXPECT_EQ(child.Wait(10000), TWaitOutcome::Ended);
  EXPECT_EQ(child.ExitCode(), 128 + SIGKILL);
}

// The limits are the child's own before it runs a line of its program, soft and hard alike, so
// the child cannot raise them.
TEST(TChildProcess, LimitsHoldFromTheChildsStartSoftAndHard) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c",
                       "ulimit -St; ulimit -Ht; ulimit -Sv; ulimit -Hv; ulimit -St 8"};
  request.Limits.CpuSeconds = 7;
  request.Limits.AddressSpaceBytes = std::uint64_t{256} << 20;
  auto child = RunCaptured(request);
  EXPECT_TRUE(child->Output().starts_with("7\n7\n262144\n262144\n")) << child->Output();
  EXPECT_NE(child->ExitCode(), 0);  // raising a hard limit is refused

  request.Limits = {};
  request.Arguments = {"/bin/sh", "-c", "ulimit -Ht"};
  EXPECT_EQ(RunCaptured(request)->Output(), "unlimited\n");
}

TEST(TChildProcess, AChildPastItsCpuSecondsIsKilled) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c", "while :; do :; done"};
  request.Limits.CpuSeconds = 1;
  TChildProcess child(request);
  EXPECT_EQ(child.Wait(static_cast<std::uint32_t>(TestTimeouts::Long().count())),
            TWaitOutcome::Ended);
  EXPECT_EQ(child.ExitCode(), 128 + SIGKILL);
}

TEST(TChildProcess, KillEndsTheChildAndReapsIt) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sleep", "30"};
  request.Capture = true;
  request.Input = "unread";
  TChildProcess child(request);
  EXPECT_EQ(child.Wait(0), TWaitOutcome::TimedOut);
  child.Kill();
  EXPECT_EQ(child.ExitCode(), 128 + SIGKILL);
  int status = 0;
  EXPECT_EQ(::waitpid(child.Id(), &status, WNOHANG), -1);  // reaped already
  child.Kill();  // ended: nothing
  EXPECT_EQ(child.Wait(0), TWaitOutcome::Ended);
}

TEST(TChildProcess, DetachedChildrenRunOnTheirOwn) {
  ScopedFolder folder;
  const std::string mark = folder.Path() + "/mark";
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c", "echo done > \"$0\"", mark};
  const pid_t pid = SpawnDetached(request);
  EXPECT_GT(pid, 0);
  for (int attempt = 0; attempt < 500 && !std::filesystem::exists(mark); ++attempt) usleep(10000);
  EXPECT_TRUE(std::filesystem::exists(mark));
  request.Arguments = {"/no/such/program"};
  EXPECT_THROW(SpawnDetached(request), ESpawnError);
}

}  // namespace
}  // namespace halyard
