// The sweep driver (AllocationSweep.h): the k tried, the arms in turn, and the freeing sweep's
// child process, which reports through a pipe.
#include "allocation_failure/AllocationSweep.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <new>
#include <random>

namespace halyard::alloctest {

namespace {
// Every k up to this is tried; past it, a sample.
constexpr std::uint64_t kEveryUpTo = 2000;
}  // namespace

std::vector<std::uint64_t> Tried(std::uint64_t allocations) {
  constexpr int kSampled = 200;
  const char* sweep = std::getenv("HALYARD_ALLOCATION_SWEEP");
  const bool everyOne = sweep && std::string(sweep) == "all";
  std::vector<std::uint64_t> tried;
  for (std::uint64_t k = 1; k <= allocations && (everyOne || k <= kEveryUpTo); ++k)
    tried.push_back(k);
  if (!everyOne && allocations > kEveryUpTo) {
    std::mt19937_64 random(20270102);
    std::uniform_int_distribution<std::uint64_t> pick(kEveryUpTo + 1, allocations);
    for (int i = 0; i < kSampled - 1; ++i) tried.push_back(pick(random));
    tried.push_back(allocations);
  }
  return tried;
}

void Sweep(const TRoad& road) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(road.Run || road.Job) << road.Name << ": nothing to sweep";
  ASSERT_EQ(static_cast<bool>(road.Job), static_cast<bool>(road.After))
      << road.Name << ": a job is checked after it";
  // A road whose allocations are not known in advance is tried from k = 1 until a run in which
  // nothing failed, within the rule's bound.
  const bool untilWhole = road.Allocations == 0;
  const std::vector<std::uint64_t> tried = Tried(untilWhole ? kEveryUpTo : road.Allocations);
  std::map<std::string, int> outcomes;
  std::size_t runs = 0;
  auto each = [&](const TArm& arm, const std::function<std::string(std::uint64_t)>& run) {
    for (const std::uint64_t k : tried) {
      SCOPED_TRACE(road.Name + ", " + arm.Failing + std::to_string(k) + " of " +
                   (untilWhole ? std::string("a run that ends whole")
                               : std::to_string(road.Allocations)));
      ++outcomes[run(k)];
      ++runs;
      if (untilWhole && !road.Failed()) return !::testing::Test::HasFailure();
      EXPECT_TRUE(road.Failed()) << "nothing failed";
      if (::testing::Test::HasFailure()) return false;
    }
    EXPECT_FALSE(untilWhole) << "no run ended whole";
    return true;
  };
  if (road.Run) {
    for (const TArm& arm : {kOnce, kFrom})
      if (!each(arm, [&](std::uint64_t k) { return road.Run(arm.Arm, k); })) return;
  }
  if (road.Job && !each(kWholeJob, [&](std::uint64_t k) {
        std::string ended = road.Job(k);
        GiveMemoryBack();
        const std::string wrong = road.After();
        EXPECT_EQ(wrong, "") << "after the job, memory back";
        return ended;
      }))
    return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (untilWhole)
    std::printf("%s: until a run ended whole, %zu runs, %.2f s\n", road.Name.c_str(), runs,
                seconds);
  else
    std::printf("%s: %llu allocations, %zu runs, %.2f s\n", road.Name.c_str(),
                static_cast<unsigned long long>(road.Allocations), runs, seconds);
  for (const auto& [outcome, count] : outcomes) std::printf("  %s: %d\n", outcome.c_str(), count);
}

void Sweep(const std::string& road, std::uint64_t allocations,
           const std::function<std::string(void (*)(std::uint64_t), std::uint64_t)>& once,
           const std::function<bool()>& failed) {
  TRoad swept;
  swept.Name = road;
  swept.Allocations = allocations;
  swept.Run = once;
  swept.Failed = failed;
  Sweep(swept);
}

namespace {

// A line to the parent, written with the C library's buffer-free call: nothing here allocates.
void Report(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = ::write(fd, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Builds with every allocation failing from the k-th on, then frees what was built with memory
// still short; the allocations the build asked for.
std::uint64_t BuildAndFree(const TMaker& make, std::uint64_t k) {
  std::shared_ptr<void> value;
  TArmed armed;
  FailFrom(k);
  try {
    value = make();
  } catch (...) {
    // The build ended in an exception; what it had made is freed as it unwound.
  }
  const std::uint64_t asked = Allocations();
  value.reset();
  return asked;
}

void SweepInChild(int fd, const TMaker& make) {
  char line[160];
  // The whole value, freed with every allocation failing: it asks for none.
  std::shared_ptr<void> whole;
  std::uint64_t allocations = 0;
  {
    TArmed armed;
    CountOnly();
    whole = make();
    allocations = Allocations();
  }
  std::snprintf(line, sizeof line, "allocations %llu\n",
                static_cast<unsigned long long>(allocations));
  Report(fd, line);
  Report(fd, "k whole value\n");
  std::uint64_t freeing = 0;
  {
    TArmed armed;
    FailFrom(1);
    whole.reset();
    freeing = Allocations();
  }
  if (freeing != 0) {
    std::snprintf(line, sizeof line, "failure freeing the whole value asked for %llu allocations\n",
                  static_cast<unsigned long long>(freeing));
    Report(fd, line);
    std::_Exit(1);
  }
  // The k Tried gives, past the maker's allocations: the last one builds the value whole.
  const std::vector<std::uint64_t> tried = Tried(allocations + 1);
  std::uint64_t runs = 0;
  for (const std::uint64_t k : tried) {
    std::snprintf(line, sizeof line, "k %llu\n", static_cast<unsigned long long>(k));
    Report(fd, line);
    BuildAndFree(make, k);
    ++runs;
  }
  std::snprintf(line, sizeof line, "runs %llu\n", static_cast<unsigned long long>(runs));
  Report(fd, line);
}

[[noreturn]] void RunChild(int fd, const TMaker& make) {
  // Bounded whatever the maker does: a minute of processor time, and of waiting (a lock that
  // another thread of the parent held when it forked is never let go here).
  const rlimit cpu{60, 60};
  ::setrlimit(RLIMIT_CPU, &cpu);
  ::alarm(60);
  try {
    SweepInChild(fd, make);
  } catch (const std::exception& error) {
    Report(fd, "failure the maker raised with nothing failing: ");
    Report(fd, error.what());
    Report(fd, "\n");
    std::_Exit(2);
  } catch (...) {
    Report(fd, "failure the maker raised with nothing failing\n");
    std::_Exit(2);
  }
  std::_Exit(0);
}

}  // namespace

TFreeingSweep SweepFreeing(const std::string& road, const TMaker& make) {
  TFreeingSweep sweep;
  std::fflush(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) {
    sweep.Failure = road + ": no pipe";
    return sweep;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    sweep.Failure = road + ": no child process";
    return sweep;
  }
  if (child == 0) {
    ::close(fds[0]);
    RunChild(fds[1], make);
  }
  ::close(fds[1]);
  std::string said;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    said.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The last line the child wrote: the k it was at, or its figures.
  std::string lastK = "none";
  for (std::size_t at = said.find("k "); at != std::string::npos; at = said.find("\nk ", at + 1)) {
    const std::size_t from = said[at] == '\n' ? at + 3 : at + 2;
    lastK = said.substr(from, said.find('\n', from) - from);
  }
  if (const std::size_t at = said.find("allocations "); at != std::string::npos)
    sweep.Allocations = std::stoull(said.substr(at + 12));
  if (const std::size_t at = said.find("runs "); at != std::string::npos)
    sweep.Runs = std::stoull(said.substr(at + 5));
  if (WIFSIGNALED(status)) {
    sweep.Failure = road + ": the child ended by signal " + std::to_string(WTERMSIG(status)) +
                    " (" + strsignal(WTERMSIG(status)) + ") " +
                    (lastK == "whole value" ? std::string("freeing the whole value")
                                            : "with every allocation failing from " + lastK) +
                    " of " + std::to_string(sweep.Allocations) + " allocations";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::size_t at = said.find("failure ");
    sweep.Failure =
        road + ": " +
        (at == std::string::npos ? "the child exited with " + std::to_string(WEXITSTATUS(status))
                                 : said.substr(at + 8, said.find('\n', at) - at - 8));
  } else if (sweep.Runs == 0) {
    sweep.Failure = road + ": the child ran nothing";
  }
  return sweep;
}

}  // namespace halyard::alloctest
