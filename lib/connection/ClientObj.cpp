#include "connection/ClientObj.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "connection/HL7MonitorIntf.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebCreationLock.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebTransportServices.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltIdHL7.h"

namespace halyard {

namespace {

constexpr const char* kDisconnectedInSend = "Disconnected during Send";
constexpr const char* kDisconnectedInPIT = "Disconnected in PIT Send";
constexpr const char* kDisconnectedInAdmin = "Disconnected in Send Admin Message";
constexpr const char* kAdminRequestFmt = "HTTP Post: %s";
constexpr const char* kNoConnectionManager = "No connection manager";
constexpr const char* kHandleExceptionLocation = "TebHL7Client.HandleException";

constexpr const char* kNoItems = "Must have at least one item";
constexpr const char* kCacheAssertion = "Assertion failure";
constexpr const char* kNilClient = "trying to push a nil client";
constexpr const char* kUnknownClient = "Unknown Connection Object";
constexpr const char* kDisconnectError = "Error disconnecting Active Sockets";
constexpr const char* kDisconnectClosedLocation = "TSocketPool.DisconnectAll-1";
constexpr const char* kDisconnectFailedLocation = "TSocketPool.DisconnectAll-2";

void LogPoolException(const std::exception& e, const char* location) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return;
  if (const auto* known = dynamic_cast<const Exception*>(&e)) {
    log->SendException(*known, location, true);
  } else {
    log->SendException(Exception(ClassNameOf(typeid(e)) + ": " + e.what()), location, true);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TebHL7Client

TebHL7Client::TebHL7Client(TComponent* owner) : TComponent(owner) {}

TRef<IHL7Connect> TebHL7Client::ServerObject(const std::string& name) {
  TRef<IConnectionManager> manager = GetConnectionManager();
  if (!manager) throw EHL7ServerNotAccessible(kNoConnectionManager);
  return manager->ServerConnection(name);
}

void TebHL7Client::HandleException(const std::exception& e) {
  LogPoolException(e, kHandleExceptionLocation);
  ExceptionFactory().ReRaiseException(this, e);
}

std::string TebHL7Client::Exchange(std::string result, const std::function<std::intptr_t()>& request,
                                   const std::function<std::string(IHL7Connect&)>& send) {
  TRef<IHL7Monitor> monitor = GetHL7Monitor();
  THL7MonitorToken token = 0;
  if (monitor->Active()) token = request();
  try {
    if (TRef<IHL7Connect> server = ServerObject(FConnectionName)) result = send(*server);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    HandleException(e);
  }
  if (token != 0) monitor->AddingResponse(token, result, nullptr);
  return result;
}

std::string TebHL7Client::SendHL7Message(const std::string& inMessage,
                                         THL7MessageType messageType) {
  return Exchange(
      kDisconnectedInSend, [&] { return GetHL7Monitor()->SendingMessage(inMessage); },
      [&](IHL7Connect& server) { return server.SendHL7Message(inMessage, messageType); });
}

std::string TebHL7Client::SendPITMessage(const std::string& inMessage) {
  return Exchange(
      kDisconnectedInPIT, [&] { return GetHL7Monitor()->SendingMessage(inMessage); },
      [&](IHL7Connect& server) { return server.SendPITMessage(inMessage); });
}

std::string TebHL7Client::SendAdminMessage(const std::string& queryString,
                                           const std::string& inMessage,
                                           THL7MessageType messageType) {
  return Exchange(
      kDisconnectedInAdmin,
      [&] { return GetHL7Monitor()->SendingMessage(kAdminRequestFmt, {queryString}); },
      [&](IHL7Connect& server) {
        return server.SendAdminMessage(queryString, inMessage, messageType);
      });
}

void TebHL7Client::GetUnspecifiedData(const std::string& url, TStream& outStream,
                                      std::string& contentType, THL7MessageType messageType) {
  contentType.clear();
  try {
    if (TRef<IHL7Connect> server = ServerObject(FConnectionName))
      server->GetUnspecifiedData(url, outStream, contentType, messageType);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    HandleException(e);
  }
}

bool TebHL7Client::OnLAN() {
  TRef<IHL7Connect> server = ServerObject(kDefaultConnectionName);
  return server && server->OnLAN();
}

bool TebHL7Client::ServerAlive() {
  TRef<IHL7Connect> server = ServerObject(kDefaultConnectionName);
  return server && server->ServerAlive();
}

// ---------------------------------------------------------------------------------------------
// TSocketPool

TSocketPool::TSocketPool(std::int32_t cacheSize) : FCacheSize(cacheSize) {
  HALYARD_ASSERT(cacheSize >= 1, kNoItems);
}

TSocketPool::~TSocketPool() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  DisconnectAllLocked();
  FreePooledObjects();
}

std::int32_t TSocketPool::CacheSize() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FCacheSize;
}

void TSocketPool::SetCacheSize(std::int32_t value) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FCacheSize = value;
}

void TSocketPool::UpdateServers() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  DisconnectAllLocked();
  FreePooledObjects();
}

void TSocketPool::DisconnectAll() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  DisconnectAllLocked();
}

void TSocketPool::DisconnectAllLocked() {
  // The users of these clients may be blocked in them on other threads: only their sockets are
  // shut down here (closing a descriptor another thread waits on is unsafe, its number may be
  // reused); each user's call fails and its thread closes the socket.
  for (TObject* client : FActiveList) {
    try {
      if (auto* http = dynamic_cast<TwltHTTPClient*>(client)) {
        http->AbortSession();
        FBrokenOff.insert(client);
      } else if (auto* mllp = dynamic_cast<TidHL7*>(client)) {
        mllp->AbortExchange();
        FBrokenOff.insert(client);
      } else if (auto* other = dynamic_cast<TActiveConnection*>(client)) {
        other->Disconnect();
      }
    } catch (const EIdClosedSocket& e) {
      LogPoolException(e, kDisconnectClosedLocation);
    } catch (const std::exception& e) {
      if (TRef<IebLog> log = FrameworkLog()) log->SendString(llError, kDisconnectError, "");
      LogPoolException(e, kDisconnectFailedLocation);
      return;
    }
  }
}

std::int32_t TSocketPool::ActiveCount() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return static_cast<std::int32_t>(FActiveList.size());
}

template <class T>
T* TSocketPool::TakeOut(const std::string& serverName) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TIdleClients& idle = FPooledList[UpperCase(serverName)];
  // Newest first; a client of the other kind under the same name stays where it is.
  T* client = nullptr;
  for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
    if (auto* match = dynamic_cast<T*>(*it)) {
      client = match;
      idle.erase(std::next(it).base());
      break;
    }
  }
  if (client == nullptr) {
    client = new T();
    FBrokenOff.erase(client);  // the address of a client destroyed without a Push
  }
  FActiveList.push_back(client);
  return client;
}

TwltHTTPClient* TSocketPool::Pop(const std::string& serverName) {
  return TakeOut<TwltHTTPClient>(serverName);
}

TidHL7* TSocketPool::LLP_Pop(const std::string& serverName) {
  auto* client = TakeOut<TidHL7>(serverName);
  client->SetIsListener(false);
  return client;
}

void TSocketPool::Push(const std::string& serverName, TObject* client) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  RemoveFromActiveList(client);
  HALYARD_ASSERT(FCacheSize >= 1, kCacheAssertion);
  HALYARD_ASSERT(client != nullptr, kNilClient);
  const bool brokenOff = FBrokenOff.erase(client) > 0;
  auto named = FPooledList.find(UpperCase(serverName));
  if (named == FPooledList.end()) {
    delete client;
    return;
  }
  bool connected = false;
  if (auto* http = dynamic_cast<TwltHTTPClient*>(client)) {
    // Its socket was only shut down, from another thread; this is the user's thread.
    if (brokenOff) http->Disconnect();
    connected = http->Connected();
  } else if (auto* mllp = dynamic_cast<TidHL7*>(client)) {
    // An aborted exchange does not count as completed.
    if (!mllp->LastSendCompleted()) {
      mllp->Stop();
      delete mllp;
      return;
    }
    connected = mllp->Connected();
  } else {
    throw Exception(kUnknownClient);
  }
  TIdleClients& idle = named->second;
  if (!connected && static_cast<std::int32_t>(idle.size()) >= FCacheSize) {
    delete client;
    return;
  }
  while (static_cast<std::int32_t>(idle.size()) >= FCacheSize) {
    delete idle.front();
    idle.erase(idle.begin());
  }
  idle.push_back(client);
}

void TSocketPool::AddToActiveList(TObject* client) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FActiveList.push_back(client);
}

void TSocketPool::RemoveFromActiveList(TObject* client) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto at = std::find(FActiveList.begin(), FActiveList.end(), client);
  if (at != FActiveList.end()) FActiveList.erase(at);
}

void TSocketPool::FreePooledObjects() {
  for (auto& [name, idle] : FPooledList) {
    for (TObject* client : idle) delete client;
  }
  FPooledList.clear();
}

// ---------------------------------------------------------------------------------------------
// The process's pool

namespace {

TebCreationLock gPoolLock;
std::atomic<ISocketPool*> gPool{nullptr};

// Owns the pool until the end of the process; forgets the fast-path pointer first.
struct TPoolHolder {
  TRef<ISocketPool> Pool;
  ~TPoolHolder() { gPool.store(nullptr, std::memory_order_release); }
};

TPoolHolder& PoolHolder() {
  static TPoolHolder holder;
  return holder;
}

}  // namespace

TRef<ISocketPool> GetSocketPool() {
  ISocketPool* pool = gPool.load(std::memory_order_acquire);
  if (pool == nullptr) {
    TCreationLockGuard guard(gPoolLock);
    pool = gPool.load(std::memory_order_acquire);
    if (pool == nullptr) {
      TPoolHolder& holder = PoolHolder();
      holder.Pool = MakeRef<TSocketPool>(TSocketPool::kProcessCacheSize);
      pool = holder.Pool.get();
      gPool.store(pool, std::memory_order_release);
    }
  }
  return TRef<ISocketPool>(pool);
}

}  // namespace halyard
