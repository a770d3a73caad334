// The fault-injection loop.
#include "support/IoFaultLoop.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/IoFaultInjection.h"

namespace halyard {

// Arms one hooked I/O fault, for an object's lifetime or for one run after another, and disarms it
// on the way out.
TFailingDisk::TFailingDisk(int error, int callNumber) {
  ArmIoFault(callNumber, true, error);
}

TFailingDisk::~TFailingDisk() {
  if (FArmed) DisarmIoFault();
}

bool TFailingDisk::Mend() {
  // Cleared first, so the destructor won't disarm a fault armed after this one.
  FArmed = false;
  return DisarmIoFault();
}

int ForEachIoFault(const std::function<void()>& attempt,
                   const std::function<void(int callNumber)>& check, bool persistent, int limit) {
  for (int callNumber = 1; callNumber <= limit; ++callNumber) {
    SCOPED_TRACE("I/O call " + std::to_string(callNumber) + " fails" +
                 (persistent ? ", and every later one" : ""));
    ArmIoFault(callNumber, persistent);
    try {
      attempt();
    } catch (const Exception&) {
      // The failure the fault caused, reported the program's way.
    } catch (...) {
      DisarmIoFault();
      throw;
    }
    // Disarmed before the check, whose own I/O must not fail.
    const bool fired = DisarmIoFault();
    check(callNumber);
    // With three hooked calls, runs 1 to 3 fire, run 4 doesn't, and 3 is returned.
    if (!fired) return callNumber - 1;
  }
  ADD_FAILURE() << "faults still firing after " << limit << " runs";
  return limit;
}

}  // namespace halyard
