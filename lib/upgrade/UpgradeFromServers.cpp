/*
 * Asks discovered servers one after another for a newer release and stops at the first that
 * reports a handover. Each candidate goes through TryUpgradeUsingServer, which saves a server
 * definition under a name made from the practice and then runs the version check by that name
 * alone. A server that raises is logged and the search moves on to the next. The list is passed by
 * reference and thinned out on the way, so a caller cannot count on its contents afterwards.
 */
#include "upgrade/UpgradeFromServers.h"

#include <algorithm>

#include "connection/HTTPServers.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebTransportServices.h"
#include "platform/Paths.h"
#include "snmp/ebInetMib1.h"
#include "upgrade/UpgradeStatus.h"
#include "upgrade/UpgradeVersionCheck.h"

namespace halyard {

namespace {

constexpr const char* kLocalPassLocation = "TryUpgradeFromServersList-1";
constexpr const char* kLocalPassText = " TryUpgradeFromServersList. Server IP";
constexpr const char* kPracticePassLocation = "TryUpgradeFromServersList/ObtainZDLFromTolvane";
constexpr const char* kPracticePassText = " TryUpgradeFromServersList/ObtainZDLFromTolvane. ServerIP";
constexpr const char* kServersLocation = "TryUpgradeFromServers";
constexpr const char* kUsingServerLocation = "TryUpgradeUsingServer";
constexpr const char* kUsingServerText = "Error upgrading using server connection";
constexpr int kErrorLevel = 2;
constexpr int kInfoLevel = 3;

// Logs what `body` raises at `location`; answers whether it ran through.
template <typename Body>
bool Logged(const char* location, Body&& body) {
  // The answer says whether the body completed, not what it found; the bodies hand their findings
  // out through captured variables, which keep their earlier values when the body raises.
  try {
    body();
    return true;
  } catch (const Exception& e) {
    // This handler has to stay ahead of the std::exception one, which would otherwise catch the
    // same object and log only a copy of its text.
    UpgradeLogError(e, location);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    UpgradeLogError(Exception(e.what()), location);
  }
  return false;
}

TRef<IInterface> MethodTrace(const std::string& format, const TArgs& args) {
  TRef<IFramework> framework = Framework();
  TRef<IebLog> log = framework ? framework->Log() : nullptr;
  // Null without a framework or a log. The caller keeps the reference in a local, so that it lives
  // until the method is left on whichever path.
  return log ? log->EnterMethodAutoExit(nullptr, format, args) : nullptr;
}

void SaveTolvaneServerDefinition(const std::string& serverName,
                                 const TRef<IServerDiscovery>& discovered) {
  TRef<THTTPTolvaneServer> server =
      TCommonServer::CreateForServer<THTTPTolvaneServer>(serverName, Framework());
  server->SetDiscoverLANAddress(false);
  server->SetHost(discovered->ServerIP());
  server->SetPort(discovered->ServerPort());
  server->SetEncryptionType(etNone);
  // Saving comes before ReInitialize, which would otherwise re-read the definitions without this
  // one. The answer of the contact check is not used: an unreachable server shows itself in the
  // version check.
  server->Save();
  server->Internal_IsServerContactable();
  if (TRef<IConnectionManager> manager = GetConnectionManager()) manager->ReInitialize();
}

}  // namespace

// Works on its own copy, so the caller's search stays as it was. ObtainPracticeName has no default
// and must be supplied. The TryUpgrade functions call the members as given, so whoever calls them
// directly fills the gaps first.
TUpgradeServerSearch WithSearchDefaults(TUpgradeServerSearch search) {
  if (!search.IsLocalAddress) search.IsLocalAddress = IsLocalIPAddress;
  if (!search.SaveServerDefinition) search.SaveServerDefinition = SaveTolvaneServerDefinition;
  if (!search.CheckForUpdatesAndChangeover)
    search.CheckForUpdatesAndChangeover = [](const std::string& serverName,
                                             const std::string& packageName) {
      TSynchVersionCheckClient client(serverName, ExecutablePath(), packageName);
      return client.CheckForUpdatesAndChangeover();
    };
  return search;
}

bool IsPackageManagedProgram(const std::string& programPath,
                             const std::string& programFilesFolder) {
  // An empty folder must answer false: as a prefix it would match every path, and no program would
  // ever be upgraded. The comparison is by characters, case included.
  return !programFilesFolder.empty() &&
         programPath.compare(0, programFilesFolder.size(), programFilesFolder) == 0;
}

void UpgradeFromDiscoveredServers(const std::function<TServerDiscoveryList()>& discover,
                                  const TUpgradeServerSearch& search,
                                  const std::string& programPath,
                                  const std::string& programFilesFolder) {
  // Tested before `discover` is called, so a package-managed program does not even look for
  // servers.
  if (IsPackageManagedProgram(programPath, programFilesFolder)) {
    UpgradeLogText(kInfoLevel, kPackageManagedText, programPath);
    return;
  }
  TServerDiscoveryList servers = discover();
  TryUpgradeFromServersList(servers, "", WithSearchDefaults(search));
}

void TryUpgradeFromServersList(TServerDiscoveryList& servers, const std::string& packageName,
                               const TUpgradeServerSearch& search) {
  std::string practiceName;
  // Runs from the last server to the first; decrementing inside the condition keeps the unsigned
  // index from passing below zero and makes an empty list fall through.
  for (std::size_t index = servers.size(); index-- > 0;) {
    const TRef<IServerDiscovery> server = servers[index];
    bool handedOver = false;
    if (!Logged(kLocalPassLocation, [&] {
          // The address test comes first, so a server elsewhere is not asked for its practice name
          // in this pass.
          handedOver = search.IsLocalAddress(server->ServerIP()) &&
                       search.ObtainPracticeName(server, practiceName) &&
                       TryUpgradeUsingServer(server, packageName, search);
        }))
      UpgradeLogText(kErrorLevel, kLocalPassText, server->ServerIP());
    if (handedOver) return;
  }

  TStringList practices;
  // Backwards again, because erasing shifts only entries already visited. With servers A (p1), B
  // (p2) and C (p1), C and B are kept and A is erased: the last server of a practice wins and the
  // survivors keep their order. A server of this machine that did not hand over is still in the
  // list and may be asked a second time.
  for (std::size_t index = servers.size(); index-- > 0;) {
    const TRef<IServerDiscovery> server = servers[index];
    bool found = false;
    if (!Logged(kPracticePassLocation,
                [&] { found = search.ObtainPracticeName(server, practiceName); })) {
      UpgradeLogText(kErrorLevel, kPracticePassText, server->ServerIP());
      found = false;
    }
    bool known = false;
    for (int at = 0; found && at < practices.Count(); ++at) known = known || practices[at] == practiceName;
    if (!found || known)
      servers.erase(servers.begin() + static_cast<std::ptrdiff_t>(index));
    else
      practices.Insert(0, practiceName);
  }
  if (practices.Count() > 0) TryUpgradeFromServers(servers, packageName, search);
}

void TryUpgradeFromServers(TServerDiscoveryList& servers, const std::string& packageName,
                           const TUpgradeServerSearch& search) {
  for (const TRef<IServerDiscovery>& server : servers) {
    bool handedOver = false;
    // TryUpgradeUsingServer handles failures of saving and checking itself, but its practice name
    // lookup lies outside that handler; a raise there is caught here so that the remaining servers
    // still get their turn.
    Logged(kServersLocation, [&] { handedOver = TryUpgradeUsingServer(server, packageName, search); });
    if (handedOver) return;
  }
}

bool TryUpgradeUsingServer(const TRef<IServerDiscovery>& server, const std::string& packageName,
                           const TUpgradeServerSearch& search) {
  TRef<IInterface> trace =
      MethodTrace("TryUpgradeUsingServer - %s:%d", {server->ServerIP(), server->ServerPort()});
  std::string practiceName;
  // False stands for three outcomes alike: no practice name, no handover, or a failure that was
  // logged.
  if (!search.ObtainPracticeName(server, practiceName)) return false;
  const std::string serverName = kUpgradeSourcePrefix + practiceName;
  try {
    // The definition must exist before the check, which is given only its name. Practice "North"
    // gives "_UPGRADE_SOURCE_TOLVANE_North", so two servers of one practice share a definition and
    // the later one replaces the earlier.
    search.SaveServerDefinition(serverName, server);
    return search.CheckForUpdatesAndChangeover(serverName, packageName);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    UpgradeLogText(kErrorLevel, kUsingServerText, serverName);
    const auto* own = dynamic_cast<const Exception*>(&e);
    UpgradeLogError(own != nullptr ? *own : Exception(e.what()), kUsingServerLocation);
    return false;
  }
}

}  // namespace halyard
