#include "Halyard/HalyardInstallServices.h"

#include <exception>

#include "core/Exception.h"
#include "platform/InstallServices.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace {

// Runs `body`, logging what it raises under `location`.
template <typename Body>
void LogRaisedAt(IebLog& log, const char* location, Body&& body) {
  try {
    body();
  } catch (const Exception& e) {
    log.SendException(e, location, true);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    log.SendString(llError, location, e.what());
  }
}

}  // namespace

void DiscoverTolvanesAndTryUpgrade(const std::function<bool()>& upgradesEnabled,
                                   const std::vector<std::string>& params, IebLog& log) {
  LogRaisedAt(log, "DiscoverTolvanesAndTryUpgrade", [&] {
    if (!HasCmdLineSwitch(params, kForceUpgradeCheckSwitch) && !upgradesEnabled()) {
      log.SendString(llInfo, kUpgradeCheckDisabledText, "");
      return;
    }
    const auto service = InstalledUpgradeService();
    if (!service) {
      log.SendString(llInfo, kNoUpgradeServiceText, "");
      return;
    }
    service->DiscoverAndTryUpgrade(!HasCmdLineSwitch(params, kDisableNetworkDiscoverySwitch));
  });
}

bool UpgradeTakesOverAtStartup(IebLog& log) {
  bool takesOver = false;
  LogRaisedAt(log, "CheckUpgradeNow", [&] {
    const auto service = InstalledUpgradeService();
    takesOver = service && service->CheckUpgradeNow();
  });
  return takesOver;
}

void CleanUpUninstalledFiles(const std::string& listPath, IebLog& log) {
  LogRaisedAt(log, "RunUninstallCleanup", [&] {
    for (const std::string& name : ProcessUninstallList(listPath).Kept)
      log.SendString(llError, kUninstallKeptText, name);
  });
}

}  // namespace halyard
