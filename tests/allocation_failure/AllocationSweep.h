// The sweep of a road's allocations: every allocation of the road failing once, and every one
// from it on, each run checked by the case; how a step ended while its allocations failed, in
// the words the sweeps print (over FailingSteps.h).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "FailingSteps.h"
#include "core/Exception.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard::alloctest {

// How `step` ended with its allocations failing as `arm` (FailOnce, FailFrom) says from its
// start: "" when it ended whole, else "thrown: " and what its caller gets (Failing).
inline std::string ThrownWhileFailing(const std::function<void()>& step,
                                      void (*arm)(std::uint64_t), std::uint64_t k) {
  const std::string thrown = Failing(step, arm, k);
  return thrown.empty() ? thrown : "thrown: " + thrown;
}

// How `step` ended with nothing failing on purpose: "" when it ended whole, else as
// ThrownWhileFailing names it.
inline std::string Thrown(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    return "thrown: out of memory";
  } catch (const Exception& error) {
    return "thrown: " + error.Message();
  }
  return "";
}

// One allocation failing, and memory short from one allocation on (freeing then has none).
inline const struct {
  void (*arm)(std::uint64_t);
  const char* failing;
} kFailures[] = {{FailOnce, "allocation failing: "}, {FailFrom, "every allocation failing from "}};

// The k a sweep tries over a road of `allocations`: every one up to a bound above the whole
// count of each road here, and a seeded sample of those after it should a road grow past it;
// HALYARD_ALLOCATION_SWEEP=all tries every one.
inline std::vector<std::uint64_t> Tried(std::uint64_t allocations) {
  constexpr std::uint64_t kEveryUpTo = 2000;
  constexpr int kSampled = 200;
  const char* sweep = std::getenv("HALYARD_ALLOCATION_SWEEP");
  const bool everyOne = sweep && std::string(sweep) == "all";
  std::vector<std::uint64_t> tried;
  for (std::uint64_t k = 1; k <= allocations && (everyOne || k <= kEveryUpTo); ++k)
    tried.push_back(k);
  if (!everyOne && allocations > kEveryUpTo) {
    std::mt19937_64 random(20270102);
    std::uniform_int_distribution<std::uint64_t> pick(kEveryUpTo + 1, allocations);
    for (int i = 0; i < kSampled; ++i) tried.push_back(pick(random));
  }
  return tried;
}

// Runs `once` for each k Tried gives over a road of `allocations`, failing that allocation
// alone and every one from it on; `once` checks the run and the record after it and names how
// the run ended, and `failed` (by default: on this thread) tells that an allocation did fail.
// Stops at the first k that fails a check; prints the road's figures: its allocations, the runs,
// the seconds and how the runs ended.
inline void Sweep(const std::string& road, std::uint64_t allocations,
                  const std::function<std::string(void (*)(std::uint64_t), std::uint64_t)>& once,
                  const std::function<bool()>& failed = Failed) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_GT(allocations, 0u) << road;
  const std::vector<std::uint64_t> tried = Tried(allocations);
  std::map<std::string, int> outcomes;
  for (const auto& [arm, failing] : kFailures) {
    for (const std::uint64_t k : tried) {
      SCOPED_TRACE(road + ", " + failing + std::to_string(k) + " of " +
                   std::to_string(allocations));
      ++outcomes[once(arm, k)];
      EXPECT_TRUE(failed());
      if (::testing::Test::HasFailure()) return;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %llu allocations, %zu runs, %.2f s\n", road.c_str(),
              static_cast<unsigned long long>(allocations), tried.size() * std::size(kFailures),
              seconds);
  for (const auto& [outcome, count] : outcomes) std::printf("  %s: %d\n", outcome.c_str(), count);
}

}  // namespace halyard::alloctest
