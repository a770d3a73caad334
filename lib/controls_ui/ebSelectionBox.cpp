#include "controls_ui/ebSelectionBox.h"

#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"

namespace halyard {

void SendSelectionStatusText(const std::string& value) {
  if (IsFrameworkStopped()) return;
  if (TRef<IStatusManager> manager = Framework()->StatusManager())
    manager->SetStatusText(value, kSelectionStatusPanel);
}

}  // namespace halyard
