// The module cache and its creator and destroyer work items.
#include "hl7server/HL7ModuleCache.h"

#include "collections/ebPxaPool.h"
#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "hl7server/HL7DM.h"

namespace halyard {

THL7ModuleCache::THL7ModuleCache(int minCacheSize, int maxCacheSize,
                                 TModuleCacheDispatcher dispatcher)
    : FMaxCacheSize(maxCacheSize), FMinCacheSize(minCacheSize),
      FDispatcher(std::move(dispatcher)) {
  HALYARD_ASSERT(maxCacheSize >= minCacheSize, "Assertion failure");
  FModuleCreator = MakeRef<TModuleCreator>();
  FModuleDestroyer = MakeRef<TModuleDestroyer>();
  if (!FDispatcher)
    FDispatcher = [](const TRef<IPxaThreadHandler>& job) { DispatchToGlobalThreadPool(job); };
}

THL7ModuleCache::~THL7ModuleCache() = default;

void THL7ModuleCache::DispatchCreator() { FDispatcher(FModuleCreator); }

int THL7ModuleCache::CacheSize() {
  std::lock_guard<std::mutex> guard(FCriticalSection);
  return static_cast<int>(FStack.size());
}

void THL7ModuleCache::SetCacheSize(int value) {
  std::lock_guard<std::mutex> guard(FCriticalSection);
  const int count = static_cast<int>(FStack.size());
  if (value < count) {
    while (static_cast<int>(FStack.size()) > value) FStack.pop_back();
    return;
  }
  for (int missing = value - count; missing > 0; --missing) DispatchCreator();
}

std::unique_ptr<THL7Module> THL7ModuleCache::Pop() { return std::make_unique<THL7Module>(nullptr); }

void THL7ModuleCache::Push(std::unique_ptr<THL7Module> module) { module.reset(); }

void THL7ModuleCache::AddFreshModule(std::unique_ptr<THL7Module> module) { module.reset(); }

void THL7ModuleCache::FreeOldModules() {
  {
    std::lock_guard<std::mutex> guard(FDeadCriticalSection);
    while (!FDeadStack.empty()) {
      HALYARD_ASSERT(FDeadStack.back(), "Assertion failure");
      FDeadStack.pop_back();
    }
  }
  std::lock_guard<std::mutex> guard(FCriticalSection);
  if (static_cast<int>(FStack.size()) < FMinCacheSize) DispatchCreator();
}

void TModuleCreator::ExecuteInThread(TPxaThread&) {
  ModuleCache()->AddFreshModule(std::make_unique<THL7Module>(nullptr));
}

void TModuleDestroyer::ExecuteInThread(TPxaThread&) { ModuleCache()->FreeOldModules(); }

// ---------------------------------------------------------------------------------------------
// The process-wide cache

namespace {

constexpr int kMinCacheSize = 2;
TebCreationLock gCacheLock;
std::mutex gCacheGuard;  // guards the reference itself
TRef<IHL7ModuleCache> gCache;

TRef<IHL7ModuleCache> CurrentCache() {
  std::lock_guard<std::mutex> guard(gCacheGuard);
  return gCache;
}

}  // namespace

TRef<IHL7ModuleCache> ModuleCache() {
  if (TRef<IHL7ModuleCache> cache = CurrentCache()) return cache;
  TCreationLockGuard creating(gCacheLock);
  if (TRef<IHL7ModuleCache> cache = CurrentCache()) return cache;
  // Another tool may have stored a value the setter refuses; it counts as the least allowed.
  const int workLists = std::max(1, FrameworkConfig()->ServerParameters()->GetMaxSaveWorkLists());
  TRef<IHL7ModuleCache> cache = MakeRef<THL7ModuleCache>(kMinCacheSize, workLists + 1);
  std::lock_guard<std::mutex> guard(gCacheGuard);
  gCache = cache;
  return cache;
}

void ReleaseModuleCache() {
  TRef<IHL7ModuleCache> released;
  std::lock_guard<std::mutex> guard(gCacheGuard);
  released.swap(gCache);
}

void RegisterModuleCache() {
  FrameworkReg().RegisterStartupShutDownProcedure(200, "HL7DM", nullptr, ReleaseModuleCache);
}

}  // namespace halyard
