// The connection manager and the factory of server objects.
#include "connection/ConnectionManager.h"

#include <map>
#include <mutex>
#include <utility>

#include "config/ServerHostsConfigGen.h"
#include "connection/ClientObj.h"
#include "connection/ServerReachability.h"
#include "connection/StorageBrackets.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebRegistrar.h"
#include "core/ebStorageIntf.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kNetworkSection = "NETWORK";
constexpr const char* kLocalIPKey = "LOCALIP";
constexpr const char* kGeneralSection = "GENERAL";
constexpr const char* kServerKey = "SERVER";
constexpr const char* kDefaultsSection = "DEFAULTS";
constexpr const char* kDefaultGroupKey = "DEFAULT_GROUP";
constexpr const char* kProxyRegistrarName = "IConnectionProxyFactoryRegistrar";
constexpr const char* kInitialiseGroupPlace = "TConnectionManager.InitialiseGroup";
constexpr const char* kInitializeServerPlace = "TConnectionManager.InitializeServer";
// Reset dates the last check this far back, so the next GetServerAlive checks again.
constexpr std::int64_t kResetAgeSeconds = 1260;

// The module's state beside the manager.
struct TModuleState {
  std::mutex Lock;
  std::string LocalLANPrefixes;
  TNoDefaultServerHandler NoDefaultServerHandler;
  TGroupConnectionFactory GroupFactory;
  std::map<std::string, TServerKindFactory> Kinds;  // by upper-case class name
  TRef<IConnectionManager> Manager;
};

TModuleState& Module() {
  static TModuleState state;
  return state;
}

TebCreationLock& ManagerCreationLock() {
  static TebCreationLock lock;
  return lock;
}

template <class T>
T ModuleValue(T TModuleState::*member) {
  std::lock_guard<std::mutex> guard(Module().Lock);
  return Module().*member;
}

void LogManagerException(const std::exception& e, const char* place) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return;
  if (const auto* known = dynamic_cast<const Exception*>(&e))
    log->SendException(*known, place, true);
  else
    log->SendException(Exception(e.what()), place, true);
}

// The retired hosts and their replacements; pairs with an empty side are left out.
std::string ReplacementHost(const TRef<IFramework>& framework, const std::string& host) {
  if (host.empty()) return {};
  TRef<TServerHostsConfigGen> config = MakeRef<TServerHostsConfigGen>(framework);
  const std::pair<std::string, std::string> table[] = {
      {config->GetRetiredServerIP(), config->GetReplacementServerIP()},
      {config->GetRetiredDemoHost(), config->GetReplacementDemoHost()},
  };
  for (const auto& [retired, replacement] : table)
    if (!retired.empty() && !replacement.empty() && host == retired) return replacement;
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kinds, groups and the handler

void RegisterServerKind(const std::string& className, TServerKindFactory factory) {
  std::lock_guard<std::mutex> guard(Module().Lock);
  if (factory)
    Module().Kinds[UpperCase(className)] = std::move(factory);
  else
    Module().Kinds.erase(UpperCase(className));
}

void SetGroupConnectionFactory(TGroupConnectionFactory factory) {
  std::lock_guard<std::mutex> guard(Module().Lock);
  Module().GroupFactory = std::move(factory);
}

void SetNoDefaultServerHandler(TNoDefaultServerHandler handler) {
  std::lock_guard<std::mutex> guard(Module().Lock);
  Module().NoDefaultServerHandler = std::move(handler);
}

namespace {

TRef<IHL7Connect> CreateGroupConnection(const std::string& groupName, bool& isBackup) {
  TGroupConnectionFactory factory = ModuleValue(&TModuleState::GroupFactory);
  if (!factory) throw EHL7ConnectException(kNoGroupConnection, {groupName});
  return factory(groupName, Framework(), isBackup);
}

}  // namespace

TRef<IHL7Connect> CreateServerConnection(const std::string& serverName,
                                         TRef<IFramework> framework) {
  if (!framework) framework = Framework();
  TRef<IebSharedStorage> shared = framework->SharedStorage();
  const std::string section = TServerBase::RegistryKeyFor(serverName);
  if (!shared->SectionExists(section)) throw EHL7ConnectException(kUnknownServerName, {serverName});
  const std::string className = shared->ReadString(section, kClassNameKey, "");
  TServerKindFactory factory;
  {
    std::lock_guard<std::mutex> guard(Module().Lock);
    auto kind = Module().Kinds.find(UpperCase(className));
    if (kind == Module().Kinds.end()) kind = Module().Kinds.find(UpperCase(kDefaultServerKind));
    if (kind != Module().Kinds.end()) factory = kind->second;
  }
  if (!factory) throw EHL7ConnectException(kNoServerKind, {className});
  TRef<TCommonServer> server = factory(serverName, framework);
  server->SetLocalLANMask(ModuleValue(&TModuleState::LocalLANPrefixes));
  const std::string replacement = ReplacementHost(framework, server->GetHost());
  if (!replacement.empty()) {
    server->SetHost(replacement);
    server->Save();
  }
  return TRef<IHL7Connect>(server.get());
}

bool ServerConnectionIsConfidential(const std::string& serverName) {
  TRef<IConnectionManager> manager = GetConnectionManager();
  if (!manager) return false;
  TRef<IHL7Connect> connection = manager->ServerConnection(serverName);
  return connection && (connection->GetEncryptionType() != etNone || connection->GetSecureServer());
}

// ---------------------------------------------------------------------------------------------
// TConnectionManager

TConnectionManager::TConnectionManager(TClock clock) : FClock(std::move(clock)) {
  FLastCheck = CurrentTime();
  // The reachability checks and races make their servers from the stored definitions. Making a
  // server takes neither FCS_CONNECT nor the registry lock, so a check made under the registry
  // lock keeps the lock order.
  SetServerContactCheck([](const std::string& server) -> TServerContactCheck {
    TRef<IHL7Connect> connection = CreateServerConnection(server);
    return [connection] { return connection->Internal_IsServerContactable(); };
  });
}

TConnectionManager::~TConnectionManager() = default;

TDateTime TConnectionManager::CurrentTime() const {
  return FClock ? FClock() : Now();
}

std::string TConnectionManager::GetDefaultServer() {
  Initialize();
  TRef<IInterface> guard = AutoLock(FCS_CONNECT);
  return FDefaultServer;
}

void TConnectionManager::Initialize() {
  if (FInitialized) return;
  TRef<IInterface> guard = AutoLock(FCS_CONNECT);
  if (!FInitialized) DoInitialize();
}

void TConnectionManager::DoInitialize() {
  LoadConfiguration();
  bool isGroup = false;
  if (isValidServername(FDefaultServer, isGroup)) {
    if (isGroup)
      InitialiseGroup(FDefaultServer);
    else
      InitializeServer(FDefaultServer);
  }
  FInitialized = true;
}

void TConnectionManager::LoadConfiguration() {
  TRef<IFramework> framework = Framework();
  TStorageReadBracket bracket(framework);
  TRef<IebStorage> global = framework->GlobalStorage();
  TRef<IebSharedStorage> shared = framework->SharedStorage();
  // Entries that are not numeric prefixes are dropped here, once per load, with a log line.
  std::string prefixes;
  for (const std::string& prefix :
       LANPrefixes(global->ReadString(kNetworkSection, kLocalIPKey, ""), FrameworkLog().get()))
    prefixes += (prefixes.empty() ? "" : ",") + prefix;
  {
    std::lock_guard<std::mutex> moduleGuard(Module().Lock);
    Module().LocalLANPrefixes = prefixes;
  }
  FGroups.Clear();
  shared->ReadSubSections(kGroupsSection, FGroups);
  FServers.Clear();
  shared->ReadSubSections(kServersSection, FServers);
  bool isGroup = false;
  FDefaultServer = global->ReadString(kGeneralSection, kServerKey, "");
  if (FDefaultServer.empty() || !isValidServername(FDefaultServer, isGroup)) {
    FDefaultServer = shared->ReadString(kDefaultsSection, kDefaultGroupKey, "");
    if (!isValidServername(FDefaultServer, isGroup)) FDefaultServer.clear();
  }
}

void TConnectionManager::InitialiseGroup(const std::string& group) {
  FonLAN = false;
  FServerContacted = false;
  FisBackup = false;
  try {
    bool isBackup = false;
    TRef<IHL7Connect> connection = CreateGroupConnection(group, isBackup);
    FisBackup = isBackup;
    FServerContacted = connection->ServerAlive();
    FLastCheck = CurrentTime();
    FonLAN = connection->GetEncryptionType() == etNone;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    LogManagerException(e, kInitialiseGroupPlace);
    FServerContacted = false;
    FLastCheck = CurrentTime();
  }
}

void TConnectionManager::InitializeServer(const std::string& server) {
  try {
    TRef<IHL7Connect> connection = CreateServerConnection(server);
    FonLAN = connection->GetEncryptionType() == etNone;
    FisBackup = false;
    FServerContacted = IsServerContactable(server);
    FLastCheck = CurrentTime();
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    LogManagerException(e, kInitializeServerPlace);
    FServerContacted = false;
    FLastCheck = CurrentTime();
  }
}

TRef<IHL7Connect> TConnectionManager::ServerConnection(const std::string& server) {
  Initialize();
  std::string name = server;
  if (name.empty() || SameText(name, kDefaultConnectionName)) {
    {
      TRef<IInterface> guard = AutoLock(FCS_CONNECT);
      name = FDefaultServer;
    }
    if (name.empty()) {
      TNoDefaultServerHandler handler = ModuleValue(&TModuleState::NoDefaultServerHandler);
      TRef<IHL7Connect> connection;
      if (handler && handler(connection)) return connection;
      throw EHL7ConnectException(kNoDefaultServer);
    }
  }
  bool isGroup = false;
  if (isValidServername(name, isGroup)) {
    if (isGroup) {
      bool isBackup = false;
      return CreateGroupConnection(name, isBackup);
    }
    return CreateServerConnection(name);
  }
  TRef<IConnectionProxyFactory> factory = GetProxyFactory(name);
  if (!factory) throw EHL7ConnectException(kInvalidServerOrGroup, {name});
  TRef<IHL7Connect> connection;
  factory->MakeConnection(connection);
  return connection;
}

bool TConnectionManager::isValidServername(const std::string& serverName, bool& isGroup) {
  TRef<IInterface> guard = AutoLock(FCS_CONNECT);
  isGroup = FGroups.IndexOf(serverName) >= 0;
  return isGroup || FServers.IndexOf(serverName) >= 0;
}

bool TConnectionManager::GetServerAlive() {
  {
    TRef<IInterface> guard = AutoLock(FCS_CONNECT);
    if (MinutesBetween(CurrentTime(), FLastCheck) > kServerAliveRecheckMinutes)
      FInitialized = false;
  }
  Initialize();
  return FServerContacted;
}

bool TConnectionManager::GetServerAliveNow() {
  Initialize();
  return FServerContacted;
}

bool TConnectionManager::GetBackupServer() {
  Initialize();
  return FisBackup;
}

void TConnectionManager::Reset() {
  FInitialized = false;
  FDefaultServer.clear();
  FGroups.Clear();
  FServers.Clear();
  FonLAN = false;
  FisBackup = false;
  FServerContacted = false;
  FLastCheck = IncSecond(CurrentTime(), -kResetAgeSeconds);
}

void TConnectionManager::SetDefaultServer(const std::string& value) {
  {
    TRef<IInterface> guard = AutoLock(FCS_CONNECT);
    if (value == FDefaultServer) return;
    Reset();
  }
  {
    TRef<IFramework> framework = Framework();
    TStorageWriteBracket bracket(framework);
    TRef<IebStorage> global = framework->GlobalStorage();
    global->WriteString(kGeneralSection, kServerKey, value);
    global->UpdateFile();
  }
  TRef<IInterface> guard = AutoLock(FCS_CONNECT);
  if (FAutoInitialize) DoInitialize();
}

void TConnectionManager::ClearHistory(bool disconnectAll) {
  if (disconnectAll) {
    TRef<ISocketPool> pool = GetSocketPool();
    pool->DisconnectAll();
    pool->UpdateServers();
  }
  {
    TRef<IInterface> guard = AutoLock(FCS_CONNECT);
    Reset();
  }
  ClearConnectionCaches();
}

void TConnectionManager::DisconnectAll() {
  TRef<ISocketPool> pool = GetSocketPool();
  pool->DisconnectAll();
  pool->UpdateServers();
  ClearConnectionCaches();
}

void TConnectionManager::ReInitialize() {
  TRef<IInterface> guard = AutoLock(FCS_CONNECT);
  DoInitialize();
}

TRef<IConnectionProxyFactoryRegistrar> TConnectionManager::GetProxyFactoryRegistrar() {
  TRef<IInterface> guard = AutoLock(RegistryLock());
  if (!FProxyFactoryRegistrar) {
    FProxyFactoryRegistrar = Supports<IConnectionProxyFactoryRegistrar>(
        Registrar().CreateObject(kProxyRegistrarName, "ANY", true));
  }
  return FProxyFactoryRegistrar;
}

void TConnectionManager::SetProxyFactoryRegistrar(
    const TRef<IConnectionProxyFactoryRegistrar>& value) {
  TRef<IInterface> guard = AutoLock(RegistryLock());
  FProxyFactoryRegistrar = value;
}

TRef<IConnectionProxyFactory> TConnectionManager::GetProxyFactory(const std::string& serverName) {
  TRef<IConnectionProxyFactoryRegistrar> registrar = GetProxyFactoryRegistrar();
  TRef<IConnectionProxyFactory> factory;
  if (registrar && registrar->FindFactory(serverName, factory)) return factory;
  return nullptr;
}

void TConnectionManager::SetProxyFactory(const std::string& serverName,
                                         const TRef<IConnectionProxyFactory>& value) {
  TRef<IConnectionProxyFactoryRegistrar> registrar = GetProxyFactoryRegistrar();
  if (!registrar) return;
  if (value)
    registrar->RegisterFactory(serverName, value);
  else
    registrar->RemoveFactory(serverName);
}

// ---------------------------------------------------------------------------------------------
// The process-wide manager

TRef<IConnectionManager> ProcessConnectionManager() {
  if (TRef<IConnectionManager> manager = ModuleValue(&TModuleState::Manager)) return manager;
  TCreationLockGuard creation(ManagerCreationLock());
  std::lock_guard<std::mutex> guard(Module().Lock);
  if (!Module().Manager) Module().Manager = MakeRef<TConnectionManager>();
  return Module().Manager;
}

void InstallConnectionManager() {
  SetConnectionManagerAccessor(&ProcessConnectionManager);
}

void ReleaseConnectionManager() {
  SetConnectionManagerAccessor(nullptr);
  SetServerContactCheck(nullptr);
  TRef<IConnectionManager> manager;
  std::lock_guard<std::mutex> guard(Module().Lock);
  manager = std::move(Module().Manager);
  Module().LocalLANPrefixes.clear();
  Module().NoDefaultServerHandler = nullptr;
  Module().GroupFactory = nullptr;
}

}  // namespace halyard
