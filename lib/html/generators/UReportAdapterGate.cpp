// The gate of a shared report adapter.
#include "html/generators/UReportAdapterGate.h"

#include "core/Exception.h"
#include "html/HTMLExceptions.h"

namespace halyard {

// Lets one thread at a time use a shared report adapter. FHeld marks the gate as taken from Take
// until Give, while FLock is locked only during a call and guards FHeld and FHolder. The callbacks
// run with FLock locked, so they must not call the gate again: the mutex is not recursive.
void TReportAdapterGate::Take(std::chrono::milliseconds wait,
                              const std::function<void()>& onTaken) {
  std::unique_lock<std::mutex> lock(FLock);
  HALYARD_ASSERT(!FHeld || FHolder != std::this_thread::get_id(), "Assertion failure");
  if (!FReleased.wait_for(lock, wait, [&] { return !FHeld; }))
    throw EHTMLAdapterBusy(kReportAdapterBusy);
  FHeld = true;
  FHolder = std::this_thread::get_id();
  try {
    onTaken();
  } catch (...) {
    FHeld = false;
    FHolder = {};
    // Unlocked before the notify so that the woken thread need not wait for the mutex.
    lock.unlock();
    FReleased.notify_one();
    throw;
  }
}

void TReportAdapterGate::Give(const std::function<void()>& onGiven) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    HALYARD_ASSERT(FHeld, "Assertion failure");
    FHeld = false;
    FHolder = {};
    onGiven();
  }
  FReleased.notify_one();
}

void TReportAdapterGate::WhileFree(const std::function<void()>& work) {
  std::lock_guard<std::mutex> lock(FLock);
  HALYARD_ASSERT(!FHeld, "Assertion failure");
  work();
}

}  // namespace halyard
