#include "connection/ebHTTPSPoolSingleton.h"

#include <atomic>
#include <mutex>

#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "wlt/wltTunnelManager.h"

namespace halyard {

namespace {

constexpr const char* kUnitName = "ebHTTPSPoolSingleton";
constexpr std::int32_t kPoolPriority = 50;
constexpr const char* kProxyNotApplied = "HTTP client proxy settings not applied";

std::mutex GPoolLock;  // guards the variable, not the pool
// Never destroyed: a pool still made when the process ends (made after start-up, or held by a
// transport past shut-down) is left to the system. Freeing its TLS contexts in the exit handlers
// would run after OpenSSL's own clean-up and the providers' unloading, and crash the exit.
TRef<IHTTPSClientPool>& _HTTPSClientPool = *new TRef<IHTTPSClientPool>();
// Whether the settings of the configuration reached the current pool.
std::atomic<bool> GProxyApplied{false};
std::mutex GApplyLock;  // one application at a time

// A negative setting counts as the default; 0 lifts the bound.
std::int64_t MaxResponseSizeOf(int mebibytes) {
  if (mebibytes < 0) return kDefaultPooledMaxResponseSize;
  return std::int64_t{mebibytes} * 1024 * 1024;
}

TRef<IHTTPSClientPool> CurrentPool() {
  std::lock_guard<std::mutex> lock(GPoolLock);
  return _HTTPSClientPool;
}

void ApplyTo(const TRef<IHTTPSClientPool>& pool) {
  TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  pool->SetMaxResponseSize(MaxResponseSizeOf(general->GetHttpClientMaxResponseMB()));
  const std::string proxyUrl = general->GetHttpClientProxyURL();
  const std::string certificateName = general->GetHttpClientProxyCertificate();
  TRef<IwltTunnelManager> manager = MakeRef<TwltHTTPTunnelManager>(proxyUrl);
  if (!certificateName.empty()) {
    manager->SetClientCertificate(LoadTLSCertificateBySubject(certificateName));
    TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
    AddPKICACertificatesTo(store);
    store->SetTrustSystemStorages(false);
    manager->SetCACertStorage(store);
  }
  pool->SetTunnelManager(manager);
}

}  // namespace

void CreateHTTPSClientPool() {
  std::lock_guard<std::mutex> lock(GPoolLock);
  if (_HTTPSClientPool) return;
  _HTTPSClientPool = MakeRef<THTTPSClientPool>(kHTTPSClientPoolSize, nullptr, false);
  GProxyApplied = false;
}

void FreeHTTPSClientPool() {
  TRef<IHTTPSClientPool> pool;
  std::lock_guard<std::mutex> lock(GPoolLock);
  pool = std::move(_HTTPSClientPool);  // released after the lock
  GProxyApplied = false;
}

void RegisterHTTPSClientPool() {
  // Once per registration round: a framework that was finalised needs the procedures again.
  static TLibraryRegistration registration;
  registration.Register([] {
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(
          kPoolPriority, kUnitName, [] { CreateHTTPSClientPool(); },
          [] { FreeHTTPSClientPool(); });
    } catch (const EFrameworkAlreadyRunning&) {
      // Registered after start-up: the pool is made now and lives to the process's end.
      CreateHTTPSClientPool();
    }
  });
}

TRef<IHTTPSClientPool> GetHTTPSClientPool() {
  TRef<IHTTPSClientPool> pool = CurrentPool();
  if (pool && !GProxyApplied.load()) {
    std::lock_guard<std::mutex> apply(GApplyLock);
    if (!GProxyApplied.load()) {
      try {
        ApplyTo(pool);
      } catch (const Exception& e) {
        if (TRef<IebLog> log = FrameworkLog()) log->SendString(llError, kProxyNotApplied, e.Message());
      }
      GProxyApplied = true;
    }
  }
  return pool;
}

void ApplyHTTPClientProxySettings() {
  TRef<IHTTPSClientPool> pool = CurrentPool();
  HALYARD_ASSERT(pool, kHTTPSPoolNotInitialised);
  std::lock_guard<std::mutex> apply(GApplyLock);
  ApplyTo(pool);
  GProxyApplied = true;
}

}  // namespace halyard
