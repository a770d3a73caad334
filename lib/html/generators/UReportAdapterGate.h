// The gate of a shared report adapter: one holding thread at a time; another waits for it, up
// to a bound, and then gets EHTMLAdapterBusy "Report adapter busy".
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace halyard {

inline constexpr const char* kReportAdapterBusy = "Report adapter busy";

class TReportAdapterGate {
 public:
  // Holds the gate for this thread once no other holds it, waiting up to `wait`, and runs
  // `onTaken` under the gate's lock; the gate is given back when `onTaken` throws. The holding
  // thread asking again fails an assertion at once.
  void Take(std::chrono::milliseconds wait, const std::function<void()>& onTaken);
  // Runs `onGiven` under the lock and hands the gate on; an assertion failure when it is not
  // held.
  void Give(const std::function<void()>& onGiven);
  // Runs `work` under the lock; an assertion failure while the gate is held.
  void WhileFree(const std::function<void()>& work);

 private:
  std::mutex FLock;
  std::condition_variable FReleased;
  bool FHeld = false;
  std::thread::id FHolder;
};

}  // namespace halyard
