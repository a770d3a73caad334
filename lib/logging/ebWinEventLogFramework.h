// The framework's system-log sink: the event-log sink as registered with the class registrar.
#pragma once

#include "logging/ebWinEventLog.h"

namespace halyard {

// Adds nothing to the sink but its registration as an "IebLog" sink.
class TebWinEventLogFramework : public TebWinEventLog {
 public:
  TebWinEventLogFramework() = default;
};

void RegisterWinEventLogFramework();
void UnregisterWinEventLogFramework();

}  // namespace halyard
