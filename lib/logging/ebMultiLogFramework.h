// The framework's log: a multi-log over every log sink registered with the class registrar, and
// the registration of the framework's log classes.
#pragma once

#include "logging/ebMultiLog.h"

namespace halyard {

// Collects one new instance of each class registered for "IebLog" under "ANY", in the
// registrar's order (alphabetical by class name: the file log, then the system-log sink).
// Raises Exception "Nothing to implement logging with" when there is none.
class TMultiLogFramework : public TMultiLog {
 public:
  TMultiLogFramework();
};

void RegisterMultiLogFramework();
void UnregisterMultiLogFramework();

// Registers the framework's log and its two sinks: "IebLog" "MULTI" TMultiLogFramework, and
// "IebLog" "ANY" TebCSLogFramework and TebWinEventLogFramework. Call before the framework first
// hands out its log.
void RegisterLoggingClasses();
void UnregisterLoggingClasses();

}  // namespace halyard
