// The upgrade's status texts, events and log lines through the process framework.
#include "upgrade/UpgradeStatus.h"

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"

namespace halyard {
namespace {

TRef<IStatusManager> UpgradeStatusManager() {
  TRef<IFramework> framework = Framework();
  return framework ? framework->StatusManager() : nullptr;
}

TRef<IebLog> UpgradeLog() {
  TRef<IFramework> framework = Framework();
  return framework ? framework->Log() : nullptr;
}

}  // namespace

std::string FormatUpgradeText(std::string format, const std::vector<std::string>& values) {
  // These texts only report: one asking for more values than it was given still shows, bare.
  try {
    return Format(format, TArgs(values.begin(), values.end()));
  } catch (const EConvertError&) {
    return format;
  }
}

void UpgradeStatusText(const std::string& text, int glyph) {
  if (TRef<IStatusManager> status = UpgradeStatusManager())
    status->SetStatusGylph(text, kUpgradeStatusTarget, glyph);
}

void UpgradeStatusEvent(const std::string& text, int value) {
  if (TRef<IStatusManager> status = UpgradeStatusManager())
    status->TriggerStatusEvent(kUpgradeStatusEvent, text, value, nullptr);
}

void UpgradeLogText(int level, const std::string& message, const std::string& value) {
  // The log may fail; the upgrade goes on.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = UpgradeLog()) log->SendString(level, message, value);
  });
}

void UpgradeLogError(const Exception& error, const std::string& location) {
  // The log may fail; the upgrade's outcome stays.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = UpgradeLog()) log->SendException(error, location, false);
  });
}

}  // namespace halyard
