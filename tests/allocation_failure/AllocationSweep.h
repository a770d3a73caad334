// The sweep of a road's allocations, the one driver of this program's failure paths.
//
// A road is a step of the program (a read, a compile, a service's pass, a pooled job) whose
// allocations the sweep fails on purpose, k by k, in three arms:
//   - each allocation failing once (kOnce): the run ends whole or raises, and the road's own
//     checks hold after it;
//   - every allocation from the k-th on failing until the road's step ends (kFrom): memory short
//     to the end of the step, freeing what it built included;
//   - every allocation of the job's thread from the k-th on failing for the whole job, the
//     bookkeeping after a failure included (kWholeJob), then memory back and the road's own check
//     (the next job runs, the asker was told, the count is back).
// Which k are tried is one rule (Tried) for every arm and road. A sweep stops at the first k that
// fails a check and prints the road's figures: its allocations, its runs, the seconds they took
// and how the runs ended.
//
// A road that builds a value whose freeing must ask for no memory is swept in a child process
// (SweepFreeing), so that a free that ends the program fails the test instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard::alloctest {

// How a run's allocations fail: `Arm` is called with k on the thread whose allocations fail.
struct TArm {
  void (*Arm)(std::uint64_t);
  const char* Failing;  // how a trace names it, before k
};
inline constexpr TArm kOnce{FailOnce, "allocation failing: "};
inline constexpr TArm kFrom{FailFrom, "every allocation failing from "};
inline constexpr TArm kWholeJob{FailFrom, "memory short for the whole job from "};

// The k a sweep tries over a road of `allocations`: every one up to a bound above the whole
// count of each road here, and a seeded sample of those after it should a road grow past it (the
// last one always among them); HALYARD_ALLOCATION_SWEEP=all tries every one.
std::vector<std::uint64_t> Tried(std::uint64_t allocations);

// How `step` ended with the allocations of this thread failing as `arm` (FailOnce, FailFrom) says
// from its start: "" when it ended whole, "out of memory", or the message of the program's
// exception it raised; nothing fails once it is over.
template <typename Step>
std::string Failing(Step&& step, void (*arm)(std::uint64_t), std::uint64_t k) {
  TArmed armed;
  arm(k);
  try {
    step();
    Disarm();
    return "";
  } catch (const std::bad_alloc&) {
    Disarm();
    return "out of memory";
  } catch (const Exception& error) {
    Disarm();
    return error.Message();
  }
}

// As Failing, with "thrown: " before what its caller gets.
template <typename Step>
std::string ThrownWhileFailing(Step&& step, void (*arm)(std::uint64_t), std::uint64_t k) {
  const std::string thrown = Failing(std::forward<Step>(step), arm, k);
  return thrown.empty() ? thrown : "thrown: " + thrown;
}

// How `step` ended with nothing failing on purpose, as ThrownWhileFailing names it.
template <typename Step>
std::string Thrown(Step&& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    return "thrown: out of memory";
  } catch (const Exception& error) {
    return "thrown: " + error.Message();
  }
  return "";
}

// The allocations `step` asks for on this thread, none failing.
template <typename Step>
std::uint64_t AllocationsOf(Step&& step) {
  TArmed armed;
  CountOnly();
  step();
  return Allocations();
}

// One road of a sweep. The arms it is swept with are those it gives a run for: `Run` the first
// two, `Job` the third.
struct TRoad {
  std::string Name;
  // Of one run with nothing failing (on the thread that fails); 0 when a run's count is not
  // known in advance (it depends on what earlier runs left): k is then tried from 1 until a run
  // in which nothing failed, which the road checks as it checks the others.
  std::uint64_t Allocations = 0;
  // One run with its allocations failing as `arm` (FailOnce or FailFrom) says from k; checks the
  // run and the road after it, and names how the run ended.
  std::function<std::string(void (*arm)(std::uint64_t), std::uint64_t k)> Run;
  // One job with every allocation of its thread failing from the k-th on (the job arms its own
  // thread with FailFrom(k)), memory short on that thread until the job's bookkeeping after the
  // failure is over; answers when it is, naming how the job ended.
  std::function<std::string(std::uint64_t k)> Job;
  // After each Job, once the sweep has given memory back (GiveMemoryBack): "" when the road goes
  // on as it should, else what is wrong.
  std::function<std::string()> After;
  // Whether an allocation did fail in the run just over; by default, on this thread.
  std::function<bool()> Failed = alloctest::Failed;
};

// Sweeps the road's arms over the k Tried gives, as the header says.
void Sweep(const TRoad& road);

// The first two arms over `once`, as TRoad's Run.
void Sweep(const std::string& road, std::uint64_t allocations,
           const std::function<std::string(void (*)(std::uint64_t), std::uint64_t)>& once,
           const std::function<bool()>& failed = Failed);

// A freeing road: a maker builds the value and answers it, owned by a shared_ptr<void>.
using TMaker = std::function<std::shared_ptr<void>()>;

struct TFreeingSweep {
  // "" when every run ended cleanly; otherwise what went wrong, and at which k.
  std::string Failure;
  std::uint64_t Allocations = 0;  // of one run of the maker
  std::uint64_t Runs = 0;
};

// The freeing sweep, in a child process under limits of processor and waiting time (a free that
// asks for memory ends the program from a destructor; a loop may never end): the maker's whole
// value is freed with every allocation failing and must ask for none; then, for each k Tried gives
// over one past the maker's allocations, the maker runs with every allocation failing from the
// k-th on and what it built (whole or in part, as its exception unwinds) is freed with memory
// still short. `road` names it in the failure.
TFreeingSweep SweepFreeing(const std::string& road, const TMaker& make);

// The maker's value, owned as a shared_ptr<void>.
template <class T>
std::shared_ptr<void> Held(T value) {
  return std::make_shared<T>(std::move(value));
}

}  // namespace halyard::alloctest
