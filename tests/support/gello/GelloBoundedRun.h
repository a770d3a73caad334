// Bounds by construction for runs whose loops the test does not own: a thread with a small stack,
// the CPU time of the calling thread, and a child process under resource limits whose outcome
// the parent reads whatever happens in it (an exception, a crash, memory that ran out).
#pragma once

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "core/SanitizedBuild.h"

namespace halyard::gellotest {

// A thread's stack of 1 MB in the build a practice runs, scaled for a sanitized build's larger
// frames. The code builder's own bound is what needs it: its 256 levels take about 12 KB each in
// an address-sanitized Debug build.
inline constexpr std::size_t kSmallStack = 1024 * 1024 * kSanitizedStackScale;

// Runs `work` on a new thread with a stack of `bytes`; false when the thread could not start.
inline bool RunOnThreadWithStack(std::size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  pthread_t thread;
  const bool started =
      pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (started) pthread_join(thread, nullptr);
  return started;
}

// The CPU time this thread has used: a run's own work, whatever else the machine runs meanwhile
// (the run's clock is the wall clock, so a thread kept waiting by a loaded machine only reaches
// its limit sooner; an operation that never looks at the clock still runs far past it).
inline std::chrono::milliseconds ThreadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(now.tv_sec) +
                                                               std::chrono::nanoseconds(now.tv_nsec));
}

// The address space this process has mapped now, in bytes (0 when it cannot be read).
inline std::uint64_t MappedBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long long pages = 0;
  const int read = std::fscanf(statm, "%llu", &pages);
  std::fclose(statm);
  return read == 1 ? pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// What a child process gave: the text `work` answered, or why it gave none.
struct TChildOutcome {
  bool answered = false;  // the child ended normally with an answer
  std::string answer;     // `work`'s answer, or a description of how the child ended
};

// Runs `work` in a child process whose address space may grow by `extraBytes` beyond what the
// parent has mapped now and which may use `cpuSeconds` of CPU; the parent reads the answer
// through a pipe. The child touches nothing of the parent's but what it was forked with, and
// ends with _exit.
inline TChildOutcome RunInBoundedChild(std::uint64_t extraBytes, unsigned cpuSeconds,
                                       const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return {false, "no pipe"};
  const std::uint64_t limit = MappedBytes() + extraBytes;
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return {false, "no fork"};
  }
  if (child == 0) {
    close(channel[0]);
    rlimit memory{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_AS, &memory);
    rlimit cpu{cpuSeconds, cpuSeconds};
    setrlimit(RLIMIT_CPU, &cpu);
    std::string answer;
    try {
      answer = work();
    } catch (...) {
      _exit(3);
    }
    std::size_t written = 0;
    while (written < answer.size()) {
      const ssize_t n = write(channel[1], answer.data() + written, answer.size() - written);
      if (n <= 0) _exit(4);
      written += static_cast<std::size_t>(n);
    }
    close(channel[1]);
    _exit(0);
  }
  close(channel[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, answer};
  if (WIFSIGNALED(status)) return {false, "the child ended on signal " + std::to_string(WTERMSIG(status))};
  return {false, "the child ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1)};
}

}  // namespace halyard::gellotest
