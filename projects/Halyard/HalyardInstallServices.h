// The one-shot services of installation and upgrade the command line runs: the upgrade task, the
// start-up upgrade check and the uninstall clean-up. Each logs what it did to the log given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ebLogIntf.h"

namespace halyard {

inline constexpr const char* kForceUpgradeCheckSwitch = "force_upgrade_check";
inline constexpr const char* kDisableNetworkDiscoverySwitch = "disablenetworkdiscovery";
inline constexpr const char* kUpgradeCheckDisabledText = "Upgrade check disabled";
inline constexpr const char* kNoUpgradeServiceText =
    "Upgrade check not run: no upgrade service is installed";
inline constexpr const char* kUninstallKeptText = "Uninstall: could not delete";

// The upgrade task: when `upgradesEnabled` answers true or the switch "force_upgrade_check" is
// in `params`, asks the installed upgrade service to discover servers (network discovery unless
// "disablenetworkdiscovery" is given) and try an upgrade; else logs "Upgrade check disabled" at
// level 3. Exceptions, also of reading the setting, are logged and end the task.
void DiscoverTolvanesAndTryUpgrade(const std::function<bool()>& upgradesEnabled,
                                   const std::vector<std::string>& params, IebLog& log);

// The start-up upgrade check: true when the installed upgrade service says an upgrade takes
// over; false without a service or when it raises (logged).
bool UpgradeTakesOverAtStartup(IebLog& log);

// Processes the uninstall list at `listPath` (see ProcessUninstallList) and logs each name that
// could not be deleted at level 2 (the name as the value); an error reading or writing the list
// is logged.
void CleanUpUninstalledFiles(const std::string& listPath, IebLog& log);

}  // namespace halyard
