// Child processes started from an argument vector: arguments, exit codes, pipes, environment,
// working folder, time-outs and limits.
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "support/ScopedEnv.h"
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

// A process whose standard descriptors are closed (0; 0 and 1; 0 to 2) starts a program given
// open, whose file then takes one of those numbers, and one with capture, whose pipes do: each
// descriptor reaches its place in the child, none overwritten by another on its way there.
TEST(TChildProcess, StartsWithThisProcesssStandardDescriptorsClosed) {
  ScopedFolder folder("spawnclosed");
  const std::string script = folder.File("tool");
  std::ofstream(script) << "#!/bin/sh\necho opened \"$1\"\nexit 7\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  for (const int lastClosed : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(lastClosed);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(report[0]);
      for (int fd = 0; fd <= lastClosed; ++fd) ::close(fd);
      std::string failures;
      const auto run = [&failures](const char* name, const TSpawnRequest& request,
                                   const std::string& output, int exitCode) {
        try {
          TChildProcess child(request);
          if (child.Wait(10000) != TWaitOutcome::Ended || child.Output() != output ||
              child.ExitCode() != exitCode)
            failures += std::string(name) + ": " + std::to_string(child.ExitCode()) + " [" +
                        child.Output() + "]; ";
        } catch (const std::exception& error) {
          failures += std::string(name) + ": " + error.what() + "; ";
        }
      };
      const int fd = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd != STDIN_FILENO) failures += "the program's file is " + std::to_string(fd) + "; ";
      TSpawnRequest opened;
      opened.Arguments = {script, "given open"};
      opened.ProgramFile = fd;
      run("given open", opened, "", 7);
      opened.Capture = true;
      run("given open, captured", opened, "opened given open\n", 7);
      ::close(fd);
      TSpawnRequest captured;
      captured.Arguments = {"/bin/sh", "-c", "cat; echo done >&2"};
      captured.Input = "fed\n";
      captured.Capture = true;
      run("captured", captured, "fed\ndone\n", 0);
      [[maybe_unused]] const ssize_t written = ::write(report[1], failures.data(), failures.size());
      ::_exit(0);
    }
    ::close(report[1]);
    std::string failures;
    char buffer[512];
    for (ssize_t count; (count = ::read(report[0], buffer, sizeof buffer)) > 0;)
      failures.append(buffer, static_cast<std::size_t>(count));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, "");
  }
}

TEST(TChildProcess, ReportsExitCodesAndSignals) {
  struct Case {
    const char* script;
    int exitCode;
  };
  const Case cases[] = {{"exit 0", 0},
                        {"exit 3", 3},
                        {"exit 255", 255},
                        {"kill -9 $$", 128 + SIGKILL},
                        {"ulimit -c 0; kill -SEGV $$", 128 + SIGSEGV},
                        {"kill -TERM $$", 128 + SIGTERM}};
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

// A bare name is looked for in each folder of PATH in turn: one found there that may not be run
// leaves the next folder to try, and is the answer when no folder has one that may.
TEST(TChildProcess, ABareNameRunsTheFirstOnThePathThatMayRun) {
  ScopedFolder refusing("path-refusing");
  ScopedFolder running("path-running");
  const std::string script = "#!/bin/sh\necho ran \"$0\"\n";
  refusing.Write("tool", script);  // not executable
  const std::string tool = running.Write("tool", script);
  ::chmod(tool.c_str(), 0700);
  TSpawnRequest request;
  request.Arguments = {"tool"};
  {
    ScopedEnv path("PATH", refusing.Path() + ":/no/such/folder:" + running.Path());
    EXPECT_EQ(RunCaptured(request)->Output(), "ran " + running.Path() + "/tool\n");
  }
  ScopedEnv path("PATH", "/no/such/folder:" + refusing.Path());
  try {
    TChildProcess child(request);
    ADD_FAILURE() << "started";
  } catch (const ESpawnError& e) {
    EXPECT_EQ(e.Error(), EACCES);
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

// The hard limit this process holds.
rlim_t HardLimit(decltype(RLIMIT_CPU) resource) {
  rlimit held{};
  EXPECT_EQ(::getrlimit(resource, &held), 0);
  return held.rlim_max;
}

// A limit as the shell's ulimit writes it, in units of `unit` bytes or seconds.
std::string UlimitText(rlim_t value, rlim_t unit) {
  return value == RLIM_INFINITY ? "unlimited" : std::to_string(value / unit);
}

// What the shell below writes for a child whose CPU and address-space limits are `cpu` and
// `space`, soft and hard alike.
constexpr const char* kReadLimits = "ulimit -Ht; ulimit -St; ulimit -Hv; ulimit -Sv";
std::string LimitsText(rlim_t cpu, rlim_t space) {
  return UlimitText(cpu, 1) + "\n" + UlimitText(cpu, 1) + "\n" + UlimitText(space, 1024) + "\n" +
         UlimitText(space, 1024) + "\n";
}

// The limits are the child's own before it runs a line of its program, soft and hard alike, so
// the child cannot raise them.
TEST(TChildProcess, LimitsHoldFromTheChildsStartSoftAndHard) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c", std::string(kReadLimits) + "; ulimit -St 8"};
  request.Limits.CpuSeconds = 7;
  request.Limits.AddressSpaceBytes = std::uint64_t{256} << 20;
  auto child = RunCaptured(request);
  const std::string expected = LimitsText(std::min<rlim_t>(7, HardLimit(RLIMIT_CPU)),
                                          std::min<rlim_t>(256 << 20, HardLimit(RLIMIT_AS)));
  EXPECT_TRUE(child->Output().starts_with(expected)) << child->Output();
  EXPECT_NE(child->ExitCode(), 0);  // raising a hard limit is refused

  // A child asked no limits has this process's.
  request.Limits = {};
  request.Arguments = {"/bin/sh", "-c", "ulimit -Ht"};
  EXPECT_EQ(RunCaptured(request)->Output(), UlimitText(HardLimit(RLIMIT_CPU), 1) + "\n");
}

// This thread, and the children it starts, on one processor shared with four busy loops, for the
// scope: the scheduler then often runs a new child before the thread that started it.
class TOneBusyProcessor {
 public:
  TOneBusyProcessor() {
    CPU_ZERO(&FSaved);
    EXPECT_EQ(::sched_getaffinity(0, sizeof FSaved, &FSaved), 0);
    int processor = 0;
    while (processor < CPU_SETSIZE - 1 && !CPU_ISSET(processor, &FSaved)) ++processor;
    CPU_ZERO(&FOne);
    CPU_SET(processor, &FOne);
    EXPECT_EQ(::sched_setaffinity(0, sizeof FOne, &FOne), 0);
    for (int loop = 0; loop < 4; ++loop)
      FBusy.emplace_back([this] {
        ::sched_setaffinity(0, sizeof FOne, &FOne);
        while (!FStop.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~TOneBusyProcessor() {
    FStop = true;
    for (std::thread& busy : FBusy) busy.join();
    ::sched_setaffinity(0, sizeof FSaved, &FSaved);
  }
  TOneBusyProcessor(const TOneBusyProcessor&) = delete;
  TOneBusyProcessor& operator=(const TOneBusyProcessor&) = delete;

 private:
  cpu_set_t FSaved;
  cpu_set_t FOne;
  std::atomic<bool> FStop{false};
  std::vector<std::thread> FBusy;
};

// However the scheduler orders the child and its parent, the child's first look at its limits
// finds them set: 200 children that read them at once, on one processor with four busy loops.
TEST(TChildProcess, LimitsHoldFromTheFirstInstructionOnABusyProcessor) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c", kReadLimits};
  request.Limits.CpuSeconds = 7;
  request.Limits.AddressSpaceBytes = std::uint64_t{256} << 20;
  const std::string expected = LimitsText(std::min<rlim_t>(7, HardLimit(RLIMIT_CPU)),
                                          std::min<rlim_t>(256 << 20, HardLimit(RLIMIT_AS)));
  TOneBusyProcessor processor;
  int unbounded = 0;
  std::string first;
  for (int run = 0; run < 200; ++run) {
    auto child = RunCaptured(request);
    if (child->Output() != expected && unbounded++ == 0) first = child->Output();
  }
  EXPECT_EQ(unbounded, 0) << "the first:\n" << first;
}

// Under hard limits this process was given lower (a service's, a container's, a terminal
// server's), a child asked for more gets this process's limits and starts; one asked for less
// gets what it asked. Lowered in a child of the test, since a hard limit lowered stays so.
TEST(TChildProcess, ALimitPastTheParentsHardLimitIsTheParents) {
  // Each limit is lowered to what this test wants of it or the hard limit this process holds,
  // whichever is smaller: a suite run under a caller's lower limit holds less (a raise is
  // refused).
  const rlim_t loweredCpu = std::min<rlim_t>(20, HardLimit(RLIMIT_CPU));
  // Room above what this process maps already, which the forked child shares.
  std::ifstream status("/proc/self/status");
  rlim_t mappedKiB = 0;
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmSize:")) mappedKiB = std::stoull(line.substr(7));
  const rlim_t loweredSpace =
      std::min<rlim_t>((mappedKiB / (1 << 20) + 3) << 30, HardLimit(RLIMIT_AS));
  const bool spaceLimitable = !SanitizedBuild();
  struct Case {
    std::optional<std::uint64_t> cpu;
    std::optional<std::uint64_t> space;
  };
  const Case cases[] = {
      {30, loweredSpace + (rlim_t{1} << 30)},
      {7, std::uint64_t{256} << 20},
      {std::nullopt, std::nullopt},
  };
  // The first case asks past the lowered limits.
  if (loweredCpu >= *cases[0].cpu)
    GTEST_SKIP() << "the CPU seconds held, " << loweredCpu << ", are not below the " << *cases[0].cpu
                 << " asked";
  const std::string seen = InForkedChild([&] {
    const rlimit cpu{loweredCpu, loweredCpu};
    const rlimit space{loweredSpace, loweredSpace};
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0) return std::string("not lowered");
    if (spaceLimitable && ::setrlimit(RLIMIT_AS, &space) != 0) return std::string("not lowered");
    std::string outputs;
    for (const Case& c : cases) {
      TSpawnRequest request;
      request.Arguments = {"/bin/sh", "-c", kReadLimits};
      request.Limits.CpuSeconds = c.cpu;
      if (spaceLimitable) request.Limits.AddressSpaceBytes = c.space;
      outputs += RunCaptured(request)->Output() + "--\n";
    }
    return outputs;
  });
  // A child is given the smaller of what it asks and what the parent holds.
  const auto given = [](const std::optional<std::uint64_t>& asked, rlim_t held) {
    return asked ? std::min<rlim_t>(*asked, held) : held;
  };
  std::string expected;
  for (const Case& c : cases)
    expected += LimitsText(given(c.cpu, loweredCpu),
                           spaceLimitable ? given(c.space, loweredSpace) : HardLimit(RLIMIT_AS)) +
                "--\n";
  EXPECT_EQ(seen, expected);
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

// A child that stops itself never ends on its own: the wait times out, and Kill ends it.
TEST(TChildProcess, AStoppedChildTimesOutAndKillEndsIt) {
  TSpawnRequest request;
  request.Arguments = {"/bin/sh", "-c", "kill -STOP $$; echo resumed"};
  request.Capture = true;
  TChildProcess child(request);
  auto stopped = [&] {
    std::ifstream stat("/proc/" + std::to_string(child.Id()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && text.compare(end, 4, ") T ") == 0;
  };
  ASSERT_TRUE(WaitUntil(stopped, TestTimeouts::Long()));
  EXPECT_EQ(child.Wait(100), TWaitOutcome::TimedOut);
  child.Kill();
  EXPECT_EQ(child.ExitCode(), 128 + SIGKILL);
  EXPECT_EQ(child.Output(), "");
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
