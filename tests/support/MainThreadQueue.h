// A main thread for tests and benchmarks: work posted from any thread waits in a queue until its
// owner pumps it on its own thread; and the main-thread dispatcher that posts there.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "logging/ebStatusManager.h"

namespace halyard {

class TMainThreadQueue {
 public:
  void Post(std::function<void()> work) {
    std::list<std::function<void()>> one;
    one.push_back(std::move(work));
    Post(one);
  }
  // Moves the work of `ready` (made before) onto the queue, asking for no memory.
  void Post(std::list<std::function<void()>>& ready) {
    std::lock_guard<std::mutex> guard(FLock);
    FWork.splice(FWork.end(), ready);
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
  std::list<std::function<void()>> FWork;
};

class TQueueDispatcher : public IMainThreadDispatcher {
 public:
  explicit TQueueDispatcher(TMainThreadQueue& mainThread) : FMainThread(mainThread) {}
  void Post(std::function<void()> work) override { FMainThread.Post(std::move(work)); }
  // The queue's entry is made here; posting it moves it onto the queue.
  std::unique_ptr<TPreparedWork> Prepare(std::function<void()> work) override {
    auto prepared = std::make_unique<TReady>();
    prepared->Work.push_back(std::move(work));
    return prepared;
  }
  void PostPrepared(std::unique_ptr<TPreparedWork> prepared) override {
    if (auto* ready = dynamic_cast<TReady*>(prepared.get())) FMainThread.Post(ready->Work);
  }

 private:
  struct TReady : TPreparedWork {
    std::list<std::function<void()>> Work;
  };
  TMainThreadQueue& FMainThread;
};

}  // namespace halyard
