// The fault-injection loop for tests of all-or-nothing promises: the 1st, 2nd, 3rd … hooked I/O
// call fails in turn until a run passes with no fault firing.
#pragma once

#include <functional>

namespace halyard {

// Runs `attempt` once per call number, with that call failing (and, with `persistent`, every
// later one too); the program's own exceptions from `attempt` are expected and swallowed. After
// each run the fault is disarmed and `check(callNumber)` looks at what is left. Ends after the
// first run in which the fault did not fire (which `check` also sees) and returns the number of
// runs in which it fired; gives up with a test failure after `limit` runs.
int ForEachIoFault(const std::function<void()>& attempt,
                   const std::function<void(int callNumber)>& check, bool persistent = false,
                   int limit = 2000);

}  // namespace halyard
