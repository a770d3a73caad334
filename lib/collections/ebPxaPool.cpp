// The process-wide thread pool: its settings, lazy creation, dispatch and shut-down.
#include "collections/ebPxaPool.h"

#include <mutex>
#include <atomic>
#include <shared_mutex>
#include <string>

#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"

namespace halyard {

namespace {

constexpr const char* kUnitName = "ebPxaPool";
constexpr std::int32_t kShutdownPriority = 2;
constexpr const char* kBadSetting = "Thread pool setting %s out of range; default %d used";
constexpr const char* kSettingNotWritten = "Thread pool setting %s not written";
constexpr const char* kMinimumAboveMaximum =
    "Thread pool setting MINIMUMTHREADS %d is above MAXIMUMTHREADS %d";

// What a fresh installation stores once the pool has been made.
constexpr std::int32_t kInstalledMinimumThreads = 5;
constexpr std::int32_t kInstalledMaximumThreads = 30;
constexpr std::int32_t kInstalledThreadTimeout = 20000;

// A stored maximum of 15 is an old default that meant "as many as usual".
constexpr std::int32_t kOldMaximumThreads = 15;

struct TGlobalPoolState {
  // Held shared by dispatches and exclusively by shut-down, so that no dispatch is under way
  // once the shut-down flag is set.
  std::shared_mutex DispatchLock;
  // Set before shut-down waits for DispatchLock: new dispatches turn back at once, so a stream of
  // dispatches cannot keep the exclusive lock from the shut-down (readers are preferred).
  std::atomic<bool> Closing{false};
  std::mutex Lock;  // guards Pool and ShutDown
  TRef<IPoolController> Pool;
  bool ShutDown = false;
  TebCreationLock CreationLock;
};

// Never destroyed: a pool still alive at the end of the process must not be shut down while
// the process's other statics go.
TGlobalPoolState& State() {
  static TGlobalPoolState* state = new TGlobalPoolState;
  return *state;
}


// The value itself when it passes, else the default, with the bad value logged.
std::int32_t CheckedSetting(const char* key, std::int32_t value, bool valid,
                            std::int32_t defaultValue) {
  if (valid) return value;
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendInteger(llError, kBadSetting, {key, defaultValue}, value);
  });
  return defaultValue;
}


TRef<IPoolController> CurrentPool(TGlobalPoolState& state, bool& shutDown) {
  std::lock_guard<std::mutex> guard(state.Lock);
  shutDown = state.ShutDown;
  return state.Pool;
}

}  // namespace

TThreadPoolSettings ReadGlobalThreadPoolSettings() {
  const TThreadPoolSettings defaults;
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> storage = framework->GlobalStorage();
  if (!storage) return defaults;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t timeout = 0;
  {
    TSyncBracket bracket(framework->StorageSync(), false);
    minimum = storage->ReadInteger(kThreadingSection, kMinimumThreadsKey, defaults.MinimumThreads);
    maximum = storage->ReadInteger(kThreadingSection, kMaximumThreadsKey, defaults.MaximumThreads);
    timeout = storage->ReadInteger(kThreadingSection, kThreadTimeoutKey,
                                   static_cast<std::int32_t>(defaults.ThreadTimeout));
  }
  if (maximum == kOldMaximumThreads) maximum = defaults.MaximumThreads;
  // A value out of range falls back to its default rather than leaving the program without a
  // pool, since every later dispatch would then fail.
  TThreadPoolSettings settings;
  settings.MinimumThreads =
      CheckedSetting(kMinimumThreadsKey, minimum, minimum >= 1, defaults.MinimumThreads);
  settings.MaximumThreads =
      CheckedSetting(kMaximumThreadsKey, maximum, maximum >= 1, defaults.MaximumThreads);
  settings.ThreadTimeout =
      static_cast<std::uint32_t>(CheckedSetting(kThreadTimeoutKey, timeout, timeout > 1000,
                                                static_cast<std::int32_t>(defaults.ThreadTimeout)));
  return settings;
}

TRef<IPoolController> CreateGlobalThreadPool() {
  const TThreadPoolSettings settings = ReadGlobalThreadPoolSettings();
  // The pool class itself would keep the minimum and never grow; for the program's one pool that
  // is a mistake in the settings, and the program says so.
  if (settings.MinimumThreads > settings.MaximumThreads)
    throw EPxaPoolError(kMinimumAboveMaximum, {settings.MinimumThreads, settings.MaximumThreads});
  TRef<IPoolController> pool(NewGrowableThreadPool<TPxaGrowableThreadPool>(
      settings.MinimumThreads, settings.MaximumThreads, settings.ThreadTimeout, true));

  if (!Framework()->GlobalStorage()) return pool;
  const struct {
    const char* Key;
    std::int32_t Value;
  } installed[] = {{kMinimumThreadsKey, kInstalledMinimumThreads},
                   {kMaximumThreadsKey, kInstalledMaximumThreads},
                   {kThreadTimeoutKey, kInstalledThreadTimeout}};
  for (const auto& setting : installed) {
    // The pool is made; a store that cannot take the value must not take the pool away.
    try {
      EnsureGlobalIntegerSetting(kThreadingSection, setting.Key, setting.Value);
    } catch (const Exception& e) {
      LogWithoutRaising([&] {
        if (TRef<IebLog> log = FrameworkLog())
          log->SendException(e, kSettingNotWritten, {setting.Key}, false);
      });
    }
  }
  return pool;
}

TRef<IPoolController> GlobalThreadPool() {
  TGlobalPoolState& state = State();
  bool shutDown = false;
  TRef<IPoolController> pool = CurrentPool(state, shutDown);
  if (!pool && !shutDown) {
    TCreationLockGuard creation(state.CreationLock);
    pool = CurrentPool(state, shutDown);
    if (!pool && !shutDown) {
      TRef<IPoolController> made = CreateGlobalThreadPool();
      {
        std::lock_guard<std::mutex> guard(state.Lock);
        if (!state.ShutDown) {
          state.Pool = made;
          pool = made;
        }
      }
      // Shut down while it was being made: the pool just made goes again.
      if (!pool) made->Shutdown();
    }
  }
  HALYARD_ASSERT(pool != nullptr, "Pool is nil and may be shutdown");
  return pool;
}

bool DispatchToGlobalThreadPool(const TRef<IPxaThreadHandler>& threadhandler) {
  TGlobalPoolState& state = State();
  if (state.Closing.load()) return false;
  std::shared_lock<std::shared_mutex> dispatching(state.DispatchLock);
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.ShutDown) return false;
  }
  return GlobalThreadPool()->DispatchThread(threadhandler);
}

void ShutdownGlobalThreadPool() {
  TGlobalPoolState& state = State();
  TRef<IPoolController> pool;
  state.Closing = true;
  {
    std::unique_lock<std::shared_mutex> dispatching(state.DispatchLock);
    std::lock_guard<std::mutex> guard(state.Lock);
    state.ShutDown = true;
    pool = std::move(state.Pool);
    state.Pool = nullptr;
  }
  if (pool) pool->Shutdown();
}

void RegisterGlobalThreadPool() {
  TGlobalPoolState& state = State();
  TRef<IPoolController> previous;
  {
    std::unique_lock<std::shared_mutex> dispatching(state.DispatchLock);
    std::lock_guard<std::mutex> guard(state.Lock);
    previous = std::move(state.Pool);
    state.Pool = nullptr;
    state.ShutDown = false;
    state.Closing = false;
  }
  if (previous) previous->Shutdown();
  FrameworkReg().RegisterStartupShutDownProcedure(kShutdownPriority, kUnitName, nullptr,
                                                  ShutdownGlobalThreadPool);
}

}  // namespace halyard
