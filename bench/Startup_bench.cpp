// Start-up of the program itself: from the spawn of a fresh process to the moment its single-
// instance name answers a connection, and the whole headless run (start, take the name, stop).
// Beside them the spawn of a program that does nothing, so the figures show what Halyard adds
// to starting any process. Each run uses one private set of XDG folders, made by the first run,
// so the figures are of a warm start, as a user's second and later starts are. The program stays
// in its tray once started: every copy started here is asked to stop through its single-instance
// name ("shutdown") and waited for within a bound, and killed if it outlives it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSmoke.h"
#include "Halyard/HalyardSingleInstance.h"
#include "platform/Paths.h"
#include "support/RawLocalSocket.h"

extern char** environ;

namespace {

using halyard::ConnectLocalTestSocket;
using halyard::FigureIterations;
using halyard::HalyardInstanceName;
using halyard::PostShutdownToHalyardCopy;
using Clock = std::chrono::steady_clock;

// How long a copy may take to answer on its name, and to end once asked to stop.
constexpr auto kListenBound = std::chrono::seconds(30);
constexpr auto kStopBound = std::chrono::seconds(30);

// The private folders and the environment every spawned run gets.
class TStartupWorld {
 public:
  TStartupWorld() {
    FFolder = std::filesystem::temp_directory_path() /
              ("halyard-startup-bench-" + std::to_string(::getpid()));
    for (const char* sub : {"data", "config", "cache"})
      std::filesystem::create_directories(FFolder / sub);
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      // The runtime folder stays: the copy's single-instance name lives in it, and the bench
      // looks for the name in its own (a folder of the run's own, tests/support/TestRun.cpp).
      if ((text.starts_with("XDG_") && !text.starts_with("XDG_RUNTIME_DIR=")) ||
          text.starts_with("QT_QPA_PLATFORM=") ||
          text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY="))
        continue;
      FEnvironment.push_back(text);
    }
    FEnvironment.push_back("XDG_DATA_HOME=" + (FFolder / "data").string());
    FEnvironment.push_back("XDG_CONFIG_HOME=" + (FFolder / "config").string());
    FEnvironment.push_back("XDG_CACHE_HOME=" + (FFolder / "cache").string());
    // The copy's instance name lies in the runtime folder this process connects in.
    FEnvironment.push_back("XDG_RUNTIME_DIR=" + halyard::RuntimeDir());
    FEnvironment.push_back("QT_QPA_PLATFORM=offscreen");
  }
  ~TStartupWorld() {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }

  pid_t Spawn(const std::string& program) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> envp;
    for (std::string& text : FEnvironment) envp.push_back(text.data());
    envp.push_back(nullptr);
    // The program's own lines would fall among the figures.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + program);
    return pid;
  }

  // The exit code, once the process ends within `bound`; -1 when it ended by a signal, or did
  // not end in time (it is then killed).
  static int Wait(pid_t pid, Clock::duration bound = kStopBound) {
    const Clock::time_point deadline = Clock::now() + bound;
    int status = 0;
    for (;;) {
      const pid_t ended = ::waitpid(pid, &status, WNOHANG);
      if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (ended < 0) return -1;
      if (Clock::now() >= deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      ::usleep(1000);
    }
  }

  // Polls the instance name until the copy answers (true) or ends or the bound passes (false).
  static bool WaitListening(pid_t pid, const std::string& name) {
    const Clock::time_point deadline = Clock::now() + kListenBound;
    while (Clock::now() < deadline) {
      const int fd = ConnectLocalTestSocket(name);
      if (fd >= 0) {
        ::close(fd);
        return true;
      }
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
      // Polling without a pause would take the processor from the program it waits for.
      ::usleep(200);
    }
    return false;
  }

  // Asks the copy listening as `name` to stop and waits for its end: its exit code, or -1.
  static int Stop(pid_t pid, const std::string& name) {
    PostShutdownToHalyardCopy(name, std::filesystem::path(ProgramPath()).filename().string());
    return Wait(pid);
  }

  // A whole run: start, answer on the name, stop. Its exit code, or -1.
  int RunOnce(const std::string& name) {
    const pid_t pid = Spawn(ProgramPath());
    if (!WaitListening(pid, name)) return Wait(pid, std::chrono::seconds(0));
    return Stop(pid, name);
  }

  static const std::string& ProgramPath() {
    static const std::string program = HALYARD_PROGRAM;
    return program;
  }

 private:
  std::filesystem::path FFolder;
  std::vector<std::string> FEnvironment;
};

TStartupWorld& World() {
  static TStartupWorld world;
  return world;
}

const std::string& InstanceName() {
  static const std::string name = HalyardInstanceName(::geteuid(), "Halyard");
  return name;
}

// Spawn to the first accepted connection on the instance name; the copy is then stopped outside
// the timed part.
void BM_StartToListening(benchmark::State& state) {
  const std::string& name = InstanceName();
  // The first run makes the data folder and its settings; later runs are warm starts.
  if (World().RunOnce(name) != 0) {
    state.SkipWithError("the first run did not end with code 0");
    return;
  }
  std::int64_t missed = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = World().Spawn(TStartupWorld::ProgramPath());
    const bool listening = TStartupWorld::WaitListening(pid, name);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.PauseTiming();
    const int code = listening ? TStartupWorld::Stop(pid, name) : TStartupWorld::Wait(pid);
    if (!listening) ++missed;
    state.ResumeTiming();
    if (code != 0) {
      state.SkipWithError("a copy did not stop with code 0 when asked to");
      break;
    }
  }
  // A run whose listener came and went between two connection attempts is counted here; its
  // time is then the whole run's.
  state.counters["missed"] = static_cast<double>(missed);
}
BENCHMARK(BM_StartToListening)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FigureIterations(30));

void BM_WholeHeadlessRun(benchmark::State& state) {
  const std::string& name = InstanceName();
  if (World().RunOnce(name) != 0) {
    state.SkipWithError("the first run did not end with code 0");
    return;
  }
  for (auto _ : state) {
    if (World().RunOnce(name) != 0) {
      state.SkipWithError("the program did not end with code 0");
      break;
    }
  }
}
BENCHMARK(BM_WholeHeadlessRun)->Unit(benchmark::kMillisecond)->Iterations(FigureIterations(30));

// Reference: starting a process that does nothing, in the same environment.
void BM_ReferenceSpawnTrue(benchmark::State& state) {
  for (auto _ : state) TStartupWorld::Wait(World().Spawn("/bin/true"));
}
BENCHMARK(BM_ReferenceSpawnTrue)->Unit(benchmark::kMillisecond)->Iterations(FigureIterations(30));

}  // namespace

BENCHMARK_MAIN();
