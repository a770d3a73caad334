// The budget of the run a built-in operation serves: the host that runs rules (the GELLO machine)
// installs one for its thread, and the operations whose work grows with their input poll it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halyard {

// What a run may still spend. Each check raises the host's own limit exception when the run is
// over its budget; the operations stay exception-safe around them.
class TOCLRunBudget {
 public:
  // Elements visited between two reads of the clock.
  static constexpr std::int32_t kClockStride = 1024;

  virtual ~TOCLRunBudget() = default;
  // The wall clock against the run's deadline.
  virtual void CheckClock() = 0;
  // Whether the run is past its deadline, without raising: for work inside a library that must
  // not be left by an exception (the regular-expression engine), which stops and then lets
  // CheckClock raise.
  virtual bool ClockExpired() = 0;
  // `n` elements about to be made (put into a new collection).
  virtual void CountElements(std::int64_t n) = 0;
  // `n` bytes of string about to be made.
  virtual void CountStringBytes(std::int64_t n) = 0;
  // `n` bytes counted by this run given back: the String that held them is gone.
  virtual void RefundStringBytes(std::int64_t) {}

  std::int32_t clockCountdown = kClockStride;
  // The run this budget serves now: a String charged to one run gives its bytes back only to
  // that run. 0: the budget takes nothing back (every String made stays counted).
  std::uint32_t runSerial = 0;
};

// The budget installed on this thread; null when none is (nothing is then limited).
inline TOCLRunBudget*& OCLRunBudgetSlot() {
  thread_local TOCLRunBudget* budget = nullptr;
  return budget;
}

// One element visited by a loop that grows with its input: a counter, and every kClockStride the
// clock.
inline void OCLBudgetVisit() {
  if (TOCLRunBudget* budget = OCLRunBudgetSlot(); budget && --budget->clockCountdown <= 0) {
    budget->clockCountdown = TOCLRunBudget::kClockStride;
    budget->CheckClock();
  }
}
// A walk over a text (a character or a code point a step) is visited a block of steps at a time:
// one visit every kOCLTextBlock steps, so that a run reads its clock within a bounded stretch of
// text however long the texts are and however many calls walk them.
inline constexpr std::uint64_t kOCLTextBlock = 1024;
// The walk is at its step `step` (counted from 0, one more at each step).
inline void OCLBudgetVisitTextStep(std::uint64_t step) {
  if (step % kOCLTextBlock == 0) OCLBudgetVisit();
}
// A walk of `bytes` made elsewhere (a parse in a lower library): its visits, made before it.
inline void OCLBudgetVisitText(std::size_t bytes) {
  for (std::uint64_t block = 0; block <= bytes / kOCLTextBlock; ++block) OCLBudgetVisit();
}
// True when the run on this thread is past its deadline (never when no budget is installed).
inline bool OCLBudgetClockExpired() {
  TOCLRunBudget* budget = OCLRunBudgetSlot();
  return budget && budget->ClockExpired();
}
// Raises the run's time limit when it is past its deadline.
inline void OCLBudgetCheckClock() {
  if (TOCLRunBudget* budget = OCLRunBudgetSlot()) budget->CheckClock();
}
inline void OCLBudgetElements(std::int64_t n) {
  if (TOCLRunBudget* budget = OCLRunBudgetSlot()) budget->CountElements(n);
}
inline void OCLBudgetStringBytes(std::int64_t n) {
  if (TOCLRunBudget* budget = OCLRunBudgetSlot()) budget->CountStringBytes(n);
}

// Installs a budget for its lifetime, restoring the one it replaced.
class TOCLRunBudgetScope {
 public:
  explicit TOCLRunBudgetScope(TOCLRunBudget* budget) : FPrevious(OCLRunBudgetSlot()) {
    OCLRunBudgetSlot() = budget;
  }
  ~TOCLRunBudgetScope() { OCLRunBudgetSlot() = FPrevious; }
  TOCLRunBudgetScope(const TOCLRunBudgetScope&) = delete;
  TOCLRunBudgetScope& operator=(const TOCLRunBudgetScope&) = delete;

 private:
  TOCLRunBudget* FPrevious;
};

}  // namespace halyard
