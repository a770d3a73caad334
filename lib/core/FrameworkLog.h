// The framework's log for code that may also run without a framework (pools, background helpers).
#pragma once

#include "core/ebInterfaceBase.h"

namespace halyard {

class IebLog;

// The running framework's log, or null when there is none (not started, stopped, or its log
// cannot be had). Never raises, so it is safe in catch blocks and destructors.
TRef<IebLog> FrameworkLog();

}  // namespace halyard
