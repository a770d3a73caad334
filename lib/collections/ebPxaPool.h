// The process-wide thread pool: made on first use from the "THREADING" settings, shut down by
// the framework's shut-down procedures, and the dispatch function that short jobs go through.
#pragma once

#include <cstdint>

#include "collections/ebGrowableThreadPool.h"

namespace halyard {

inline constexpr const char* kThreadingSection = "THREADING";
inline constexpr const char* kMinimumThreadsKey = "MINIMUMTHREADS";
inline constexpr const char* kMaximumThreadsKey = "MAXIMUMTHREADS";
inline constexpr const char* kThreadTimeoutKey = "THREADTIMEOUT";

// The values the global pool is made with.
struct TThreadPoolSettings {
  std::int32_t MinimumThreads = 2;
  std::int32_t MaximumThreads = 30;
  std::uint32_t ThreadTimeout = 10000;  // milliseconds, before the container's floor
};

// Reads the "THREADING" settings of the global store (defaults 2, 30 and 10000 ms; a stored
// maximum of 15 is taken as 30). A value out of range (a minimum or maximum below 1, a time-out
// of 1000 ms or less) is logged and replaced by its default. Without a global store the
// defaults apply.
TThreadPoolSettings ReadGlobalThreadPoolSettings();

// Makes a pool from the settings (a minimum above the maximum raises EPxaPoolError "Thread pool
// setting MINIMUMTHREADS <n> is above MAXIMUMTHREADS <m>"), then writes the installation's values
// ("MINIMUMTHREADS" 5, "MAXIMUMTHREADS" 30, "THREADTIMEOUT" 20000) for each key that is not stored
// yet.
TRef<IPoolController> CreateGlobalThreadPool();

// The process-wide pool, made on first use. Asserts "Pool is nil and may be shutdown" once the
// pool has been shut down.
TRef<IPoolController> GlobalThreadPool();

// Hands a job to the global pool; false, without running it, once the pool has been shut down.
bool DispatchToGlobalThreadPool(const TRef<IPxaThreadHandler>& threadhandler);

// Refuses further dispatches, shuts the pool down (waiting up to 30 s for its workers) and drops
// it. No pool is made afterwards.
void ShutdownGlobalThreadPool();

// The unit's initialisation: forgets any pool and the shut-down flag and registers
// ShutdownGlobalThreadPool as the shut-down procedure of priority 2, unit "ebPxaPool". Call it
// before StartFramework.
void RegisterGlobalThreadPool();

}  // namespace halyard
