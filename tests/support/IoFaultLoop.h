// The fault-injection loop for tests of all-or-nothing promises: the 1st, 2nd, 3rd … hooked I/O
// call fails in turn until a run passes with no fault firing.
#pragma once

#include <functional>

namespace halyard {

// A disk that fails (or is full, with ENOSPC) while it lives: every hooked I/O call from the
// `callNumber`th on fails with `error`. Disarmed when it goes, also when a test's assertion
// ends the test early, so that no later test meets the fault.
class TFailingDisk {
 public:
  explicit TFailingDisk(int error, int callNumber = 1);
  ~TFailingDisk();
  TFailingDisk(const TFailingDisk&) = delete;
  TFailingDisk& operator=(const TFailingDisk&) = delete;
  // Ends the fault now; true when it fired.
  bool Mend();

 private:
  bool FArmed = true;
};

// Runs `attempt` once per call number, with that call failing (and, with `persistent`, every
// later one too); the program's own exceptions from `attempt` are expected and swallowed. After
// each run the fault is disarmed and `check(callNumber)` looks at what is left. Ends after the
// first run in which the fault did not fire (which `check` also sees) and returns the number of
// runs in which it fired; gives up with a test failure after `limit` runs.
int ForEachIoFault(const std::function<void()>& attempt,
                   const std::function<void(int callNumber)>& check, bool persistent = false,
                   int limit = 2000);

}  // namespace halyard
