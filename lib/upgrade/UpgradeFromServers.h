// The unattended upgrade of the upgrade task: the servers of this machine first, then one server
// per practice, each asked through a saved "_UPGRADE_SOURCE_TOLVANE_<practice>" definition; the
// first one that hands a newer release over ends the search. Outcomes go to the log only.
#pragma once

#include <functional>
#include <string>

#include "connection/ebDiscoveryClient.h"

namespace halyard {

inline constexpr const char* kUpgradeSourcePrefix = "_UPGRADE_SOURCE_TOLVANE_";
inline constexpr const char* kPackageManagedText =
    "Upgrade task not run: the program is installed by the package manager";

// What the search asks of the program's discovery and of the upgrade; tests give their own.
struct TUpgradeServerSearch {
  // The practice name of the server's ZDL segment (its first field); false without a ZDL.
  std::function<bool(const TRef<IServerDiscovery>& server, std::string& practiceName)>
      ObtainPracticeName;
  // Default: IsLocalIPAddress.
  std::function<bool(const std::string& address)> IsLocalAddress;
  // Saves the messaging-server definition `serverName` for the server and re-reads the
  // connection manager's definitions. Default: the HTTP messaging-server kind, etNone.
  std::function<void(const std::string& serverName, const TRef<IServerDiscovery>& server)>
      SaveServerDefinition;
  // Default: TSynchVersionCheckClient(serverName, ExecutablePath(), packageName).
  std::function<bool(const std::string& serverName, const std::string& packageName)>
      CheckForUpdatesAndChangeover;
};

// The defaults of the members left empty.
TUpgradeServerSearch WithSearchDefaults(TUpgradeServerSearch search);

// True when the program at `programPath` lies under the package manager's prefix
// (`programFilesFolder`, GetProgramFilesFolder()): such a program never replaces itself.
bool IsPackageManagedProgram(const std::string& programPath, const std::string& programFilesFolder);

// The upgrade service's task: a package-managed program logs kPackageManagedText at level 3 and
// changes nothing; otherwise the servers `discover` gives are searched (packageName empty: the
// running executable).
void UpgradeFromDiscoveredServers(const std::function<TServerDiscoveryList()>& discover,
                                  const TUpgradeServerSearch& search,
                                  const std::string& programPath,
                                  const std::string& programFilesFolder);

void TryUpgradeFromServersList(TServerDiscoveryList& servers, const std::string& packageName,
                               const TUpgradeServerSearch& search);
void TryUpgradeFromServers(TServerDiscoveryList& servers, const std::string& packageName,
                           const TUpgradeServerSearch& search);
bool TryUpgradeUsingServer(const TRef<IServerDiscovery>& server, const std::string& packageName,
                           const TUpgradeServerSearch& search);

}  // namespace halyard
