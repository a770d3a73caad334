// The connection manager: the registry of server definitions ("SERVERS\") and server groups
// ("SERVER_GROUPS\") of the shared store, the default server, and a new connection object for
// every request. Server kinds register their constructors by class name; the definition's
// "CLASSNAME" picks one.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "connection/ServerBase.h"
#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/ebPxaSync.h"
#include "ebobj/ebTransportServices.h"

namespace halyard {

inline constexpr const char* kNoDefaultServer = "No default server defined!";
inline constexpr const char* kInvalidServerOrGroup = "Invalid server or Group: %s";
inline constexpr const char* kUnknownServerName = "Unknown Server name \"%s\"";
inline constexpr const char* kNoServerKind = "No server kind registered for %s";
inline constexpr const char* kNoGroupConnection = "Server groups are not available: %s";
inline constexpr const char* kGroupsSection = "SERVER_GROUPS\\";
inline constexpr const char* kDefaultConnectionName = "DEFAULT";
// The kind of a definition whose "CLASSNAME" is missing or names no registered kind.
inline constexpr const char* kDefaultServerKind = "THTTPServer";
// The age of the default's last check after which GetServerAlive checks again.
inline constexpr std::int64_t kServerAliveRecheckMinutes = 20;

// ---------------------------------------------------------------------------------------------
// Server kinds and groups

// Makes and loads the server object of a definition.
using TServerKindFactory = std::function<TRef<TCommonServer>(const std::string& serverName,
                                                             const TRef<IFramework>& framework)>;
// Registers a kind under its class name (compared without regard to case); null removes it.
void RegisterServerKind(const std::string& className, TServerKindFactory factory);

template <class T>
void RegisterServerKind(const std::string& className) {
  RegisterServerKind(
      className, [](const std::string& serverName, const TRef<IFramework>& framework) {
        return TRef<TCommonServer>(TCommonServer::CreateForServer<T>(serverName, framework));
      });
}

// Makes the connection of a server group; sets `isBackup` when the group has no active ORU
// server. Installed by the group connection; null removes it.
using TGroupConnectionFactory = std::function<TRef<IHL7Connect>(
    const std::string& groupName, const TRef<IFramework>& framework, bool& isBackup)>;
void SetGroupConnectionFactory(TGroupConnectionFactory factory);

// Asked for a connection when no default server is defined; true when it gave one. The main
// window sets it (it finds the first working server); null clears it.
using TNoDefaultServerHandler = std::function<bool(TRef<IHL7Connect>& connection)>;
void SetNoDefaultServerHandler(TNoDefaultServerHandler handler);

// The server object of a stored definition, its kind chosen by "CLASSNAME", with the process's
// LAN prefixes; a retired host is rewritten to its replacement and saved at once. An empty
// framework is the process framework. Raises EHL7ConnectException kUnknownServerName when the
// definition does not exist.
TRef<IHL7Connect> CreateServerConnection(const std::string& serverName,
                                         TRef<IFramework> framework = nullptr);

// True when the connection of `serverName` (a server, a group or "DEFAULT") enciphers or goes
// over TLS: the one check made before a password is sent to a server. False without a manager.
bool ServerConnectionIsConfidential(const std::string& serverName);

// ---------------------------------------------------------------------------------------------
// The manager

class TConnectionManager : public TebInterfacedObject, public virtual IConnectionManager {
 public:
  using TClock = std::function<TDateTime()>;
  // `clock` gives the current time (tests); null is Now.
  explicit TConnectionManager(TClock clock = nullptr);
  ~TConnectionManager() override;

  std::string GetDefaultServer() override;
  TRef<IHL7Connect> ServerConnection(const std::string& server) override;
  bool OnLAN() override { return FonLAN.load(); }
  void ClearHistory(bool disconnectAll) override;
  void Initialize() override;
  bool GetServerAlive() override;
  bool GetBackupServer() override;
  void SetDefaultServer(const std::string& value) override;
  void DisconnectAll() override;
  bool GetAutoInitialize() override { return FAutoInitialize.load(); }
  TRef<IConnectionProxyFactory> GetProxyFactory(const std::string& serverName) override;
  bool GetServerAliveNow() override;
  bool GetForceToUseNextSTF() override { return FForceToUseNextSTF.load(); }
  TRef<IConnectionProxyFactoryRegistrar> GetProxyFactoryRegistrar() override;
  void SetAutoInitialize(bool value) override { FAutoInitialize = value; }
  void SetProxyFactory(const std::string& serverName,
                       const TRef<IConnectionProxyFactory>& value) override;
  void SetForceToUseNextSTF(bool value) override { FForceToUseNextSTF = value; }
  void SetProxyFactoryRegistrar(const TRef<IConnectionProxyFactoryRegistrar>& value) override;
  bool isValidServername(const std::string& serverName, bool& isGroup) override;
  void ReInitialize() override;

 private:
  // The steps below run with FCS_CONNECT held.
  void DoInitialize();
  void LoadConfiguration();
  void InitialiseGroup(const std::string& group);
  void InitializeServer(const std::string& server);
  void Reset();
  TDateTime CurrentTime() const;

  TClock FClock;
  std::atomic<bool> FAutoInitialize{true};
  TStringList FGroups;
  std::string FDefaultServer;
  TStringList FServers;
  std::atomic<bool> FInitialized{false};
  std::atomic<bool> FisBackup{false};
  std::atomic<bool> FonLAN{false};
  std::atomic<bool> FServerContacted{false};
  TDateTime FLastCheck = 0;
  TPxaCriticalSection FCS_CONNECT;
  std::atomic<bool> FForceToUseNextSTF{false};
  TRef<IConnectionProxyFactoryRegistrar> FProxyFactoryRegistrar;
};

// The process-wide manager, made on first use under the module's creation lock.
TRef<IConnectionManager> ProcessConnectionManager();
// Makes GetConnectionManager answer ProcessConnectionManager.
void InstallConnectionManager();
// Removes that accessor and releases the process-wide manager, the LAN prefixes, the handler and
// the group factory (the module's end; tests).
void ReleaseConnectionManager();

}  // namespace halyard
