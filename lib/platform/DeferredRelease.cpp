// The release thread: one detached worker freeing the buffers handed to it, in order.
#include "platform/DeferredRelease.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace halyard {
namespace {

// More buffers than this waiting are freed by their caller: a caller releasing faster than the
// thread frees must not pile up memory.
constexpr std::size_t kMaxPending = 4;

struct TReleaser {
  std::mutex Lock;
  std::condition_variable Wake;  // the worker: buffers are waiting
  std::condition_variable Idle;  // waiters: nothing is waiting or being freed
  std::vector<std::string> Pending;
  bool Busy = false;      // the worker is freeing a buffer it took
  bool Running = false;   // a worker serves this process
  bool Forked = false;    // this is a child made by fork: no worker is ever started here
};

// Never destroyed: the detached worker may still be waiting on it while the process exits.
TReleaser& Releaser() {
  static TReleaser* const releaser = new TReleaser;
  return *releaser;
}

void Work(TReleaser& releaser) {
  std::unique_lock lock(releaser.Lock);
  for (;;) {
    releaser.Wake.wait(lock, [&] { return !releaser.Pending.empty(); });
    std::string buffer = std::move(releaser.Pending.back());
    releaser.Pending.pop_back();
    releaser.Busy = true;
    lock.unlock();
    buffer = std::string();
    lock.lock();
    releaser.Busy = false;
    if (releaser.Pending.empty()) releaser.Idle.notify_all();
  }
}

// The worker never holds the lock across fork: a child would find it taken by a thread that does
// not exist there. The child frees its buffers itself.
void ForkPrepare() { Releaser().Lock.lock(); }
void ForkParent() { Releaser().Lock.unlock(); }
void ForkChild() {
  TReleaser& releaser = Releaser();
  releaser.Forked = true;
  releaser.Running = false;
  releaser.Busy = false;
  releaser.Lock.unlock();
}

// Starts the worker; the caller holds the lock. False when no thread can be started.
bool StartWorker(TReleaser& releaser) {
  static const bool forkHandled = pthread_atfork(ForkPrepare, ForkParent, ForkChild) == 0;
  if (!forkHandled) return false;
  try {
    std::thread(Work, std::ref(releaser)).detach();
  } catch (...) {
    return false;
  }
  releaser.Running = true;
  return true;
}

}  // namespace

void ReleaseLater(std::string& buffer) noexcept {
  std::string taken;
  taken.swap(buffer);
  if (taken.capacity() < kDeferredReleaseSize) return;
  TReleaser& releaser = Releaser();
  std::unique_lock lock(releaser.Lock);
  if (releaser.Forked || releaser.Pending.size() >= kMaxPending) return;
  if (!releaser.Running && !StartWorker(releaser)) return;
  try {
    releaser.Pending.push_back(std::move(taken));
  } catch (...) {
    return;  // no room to queue it: freed here
  }
  releaser.Wake.notify_one();
}

void WaitForReleases() noexcept {
  TReleaser& releaser = Releaser();
  std::unique_lock lock(releaser.Lock);
  if (!releaser.Running) return;
  releaser.Idle.wait(lock, [&] { return releaser.Pending.empty() && !releaser.Busy; });
}

}  // namespace halyard
