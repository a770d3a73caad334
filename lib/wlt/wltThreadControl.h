// The per-thread shut-down check that every blocking socket call runs first.
#pragma once

namespace halyard {

// Raises EThreadShutdown "Thread <id> ($<hex id>) shutdown signalled" when the calling thread's
// shut-down flag is set; otherwise returns.
void CheckThreadShutdown();
// Sets or clears the calling thread's shut-down flag (false in every new thread).
void SignalThreadShutdown(bool value = true);

}  // namespace halyard
