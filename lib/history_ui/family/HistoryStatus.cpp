#include "history_ui/family/HistoryStatus.h"

#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "core/Exception.h"

namespace halyard {

void RaiseHistoryStatusEvent(int eventType, const std::string& text, int value) {
  if (IsFrameworkStopped()) return;
  try {
    if (TRef<IStatusManager> manager = Framework()->StatusManager())
      manager->TriggerStatusEvent(eventType, text, value, nullptr);
  } catch (...) {
    PassOnOutOfMemory();
    // Without a running framework nobody listens.
  }
}

}  // namespace halyard
