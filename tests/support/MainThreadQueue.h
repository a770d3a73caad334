// A main thread for tests and benchmarks: work posted from any thread waits in a queue until its
// owner pumps it on its own thread; and the main-thread dispatcher that posts there.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "logging/ebStatusManager.h"

namespace halyard {

class TMainThreadQueue {
 public:
  void Post(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(FLock);
    FWork.push_back(std::move(work));
    FPosted.notify_all();
  }
  // Runs posted work on the calling thread until `done` holds; false on time-out.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> hold(FLock);
        if (!FPosted.wait_until(hold, deadline, [this] { return !FWork.empty(); })) return false;
        work = std::move(FWork.front());
        FWork.pop_front();
      }
      work();
    }
    return true;
  }

 private:
  std::mutex FLock;
  std::condition_variable FPosted;
  std::deque<std::function<void()>> FWork;
};

class TQueueDispatcher : public IMainThreadDispatcher {
 public:
  explicit TQueueDispatcher(TMainThreadQueue& mainThread) : FMainThread(mainThread) {}
  void Post(std::function<void()> work) override { FMainThread.Post(std::move(work)); }

 private:
  TMainThreadQueue& FMainThread;
};

}  // namespace halyard
