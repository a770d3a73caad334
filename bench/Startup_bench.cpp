// Start-up of the program itself: from the spawn of a fresh process to the moment its single-
// instance name answers a connection, and the whole headless run (start, take the name, stop).
// Beside them the spawn of a program that does nothing, so the figures show what Halyard adds
// to starting any process. Each run uses one private set of XDG folders, made by the first run,
// so the figures are of a warm start, as a user's second and later starts are.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Halyard/HalyardSingleInstance.h"
#include "support/RawLocalSocket.h"

extern char** environ;

namespace {

using halyard::ConnectLocalTestSocket;
using halyard::HalyardInstanceName;
using Clock = std::chrono::steady_clock;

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
      if (text.starts_with("XDG_") || text.starts_with("QT_QPA_PLATFORM=") ||
          text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY="))
        continue;
      FEnvironment.push_back(text);
    }
    FEnvironment.push_back("XDG_DATA_HOME=" + (FFolder / "data").string());
    FEnvironment.push_back("XDG_CONFIG_HOME=" + (FFolder / "config").string());
    FEnvironment.push_back("XDG_CACHE_HOME=" + (FFolder / "cache").string());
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

  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::filesystem::path FFolder;
  std::vector<std::string> FEnvironment;
};

TStartupWorld& World() {
  static TStartupWorld world;
  return world;
}

const std::string kProgram = HALYARD_PROGRAM;

// Spawn to the first accepted connection on the instance name; the process then runs to its end
// outside the timed part.
void BM_StartToListening(benchmark::State& state) {
  const std::string name = HalyardInstanceName(::geteuid(), "Halyard");
  // The first run makes the data folder and its settings; later runs are warm starts.
  TStartupWorld::Wait(World().Spawn(kProgram));
  std::int64_t missed = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = World().Spawn(kProgram);
    bool listening = false;
    bool ended = false;
    int status = 0;
    while (!listening && !ended) {
      const int fd = ConnectLocalTestSocket(name);
      listening = fd >= 0;
      if (listening) ::close(fd);
      else ended = ::waitpid(pid, &status, WNOHANG) == pid;
      // Polling without a pause would take the processor from the program it waits for.
      if (!listening && !ended) ::usleep(200);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.PauseTiming();
    if (listening) TStartupWorld::Wait(pid);
    else ++missed;
    state.ResumeTiming();
  }
  // A run whose listener came and went between two connection attempts is counted here; its
  // time is then the whole run's.
  state.counters["missed"] = static_cast<double>(missed);
}
BENCHMARK(BM_StartToListening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_WholeHeadlessRun(benchmark::State& state) {
  TStartupWorld::Wait(World().Spawn(kProgram));
  for (auto _ : state) {
    const int code = TStartupWorld::Wait(World().Spawn(kProgram));
    if (code != 0) state.SkipWithError("the program did not end with code 0");
  }
}
BENCHMARK(BM_WholeHeadlessRun)->Unit(benchmark::kMillisecond)->Iterations(30);

// Reference: starting a process that does nothing, in the same environment.
void BM_ReferenceSpawnTrue(benchmark::State& state) {
  for (auto _ : state) TStartupWorld::Wait(World().Spawn("/bin/true"));
}
BENCHMARK(BM_ReferenceSpawnTrue)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
