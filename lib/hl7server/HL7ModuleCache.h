// The process-wide module cache through which routing requests get a processing module, with
// its two work items for the global thread pool: the creator makes a module and offers it to the
// cache, the destroyer asks the cache to free the modules it put aside. The cache keeps no
// module: Pop always makes a new one and every module handed to it is freed at once.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "core/ebPxaThread.h"

namespace halyard {

class THL7Module;

class IHL7ModuleCache : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D3018220-34F7-4130-BCE1-1963CB2D6F92}";
  // Modules ready for use.
  virtual int CacheSize() = 0;
  // Frees ready modules down to `value`, or dispatches the creator once for each one missing.
  virtual void SetCacheSize(int value) = 0;
  // A new module with no owner.
  virtual std::unique_ptr<THL7Module> Pop() = 0;
  // Frees the module.
  virtual void Push(std::unique_ptr<THL7Module> module) = 0;
  // Frees the module.
  virtual void AddFreshModule(std::unique_ptr<THL7Module> module) = 0;
  // Frees the modules put aside, then dispatches the creator once when fewer than the minimum
  // are ready.
  virtual void FreeOldModules() = 0;
};

// How the cache hands its work items to a thread pool (the global one unless told otherwise).
using TModuleCacheDispatcher = std::function<void(const TRef<IPxaThreadHandler>&)>;

class THL7ModuleCache : public TebInterfacedObject, public IHL7ModuleCache {
 public:
  // `maxCacheSize` below `minCacheSize` fails an assertion.
  THL7ModuleCache(int minCacheSize, int maxCacheSize, TModuleCacheDispatcher dispatcher = nullptr);
  ~THL7ModuleCache() override;

  int CacheSize() override;
  void SetCacheSize(int value) override;
  std::unique_ptr<THL7Module> Pop() override;
  void Push(std::unique_ptr<THL7Module> module) override;
  void AddFreshModule(std::unique_ptr<THL7Module> module) override;
  void FreeOldModules() override;

  int MinCacheSize() const { return FMinCacheSize; }
  int MaxCacheSize() const { return FMaxCacheSize; }

 private:
  void DispatchCreator();

  std::vector<std::unique_ptr<THL7Module>> FStack;
  int FMaxCacheSize;
  int FMinCacheSize;
  std::vector<std::unique_ptr<THL7Module>> FDeadStack;
  std::mutex FCriticalSection;
  std::mutex FDeadCriticalSection;
  TRef<IPxaThreadHandler> FModuleCreator;
  TRef<IPxaThreadHandler> FModuleDestroyer;
  TModuleCacheDispatcher FDispatcher;
};

// Makes a module with no owner and hands it to ModuleCache().AddFreshModule.
class TModuleCreator : public TPxaThreadHandler {
 public:
  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return "TModuleCreator"; }
};

// Calls ModuleCache().FreeOldModules.
class TModuleDestroyer : public TPxaThreadHandler {
 public:
  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return "TModuleDestroyer"; }
};

// The process-wide cache, made on first use with a minimum of 2 and a maximum of the server
// setting "MaxSaveWorkLists" + 1 (a stored value below 1 counts as 1).
TRef<IHL7ModuleCache> ModuleCache();
// Releases the process-wide cache (the shut-down procedure; tests).
void ReleaseModuleCache();
// Registers the shut-down procedure (priority 200, "HL7DM") that releases the cache.
void RegisterModuleCache();

}  // namespace halyard
