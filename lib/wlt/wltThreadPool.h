// Runs a poll procedure on a thread of its own until it reports that it is done, and keeps
// finished threads for a while so that the next procedure reuses one instead of starting a thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Thread.h"

namespace halyard {

// True when the procedure is done and is not to be called again.
using TThreadProc = std::function<bool(void* data)>;

// Calls its procedure until it reports done or the thread is terminated; exceptions of the
// procedure are logged and the calls go on.
class TwltPollThread : public TThread {
 public:
  // Starts at once unless createSuspended (or when made with NewThread); the thread is named
  // taskName, "WLT poll thread" when that is empty.
  TwltPollThread(bool createSuspended, bool freeOnTerminate, TThreadProc pollproc, void* data,
                 const std::string& taskName);
  ~TwltPollThread() override;

  using TThread::Terminated;
  void* data() const { return Fdata; }

 protected:
  void Execute() override;
  // One run of the poll loop.
  void PollLoop();

  TThreadProc Fpollproc;
  void* Fdata = nullptr;
};

class TwltPollThreadPool;
// What a pool's threads share with it; it outlives the pool while a thread still runs, so a
// procedure that ends after the pool is gone finds the pool closed instead of freed memory.
struct TwltPollPoolState;

// A poll thread that goes back to its pool when its procedure is done and waits there for more
// work: 100 ms, then (named "idle poll thread") 10000 ms more, before it ends.
class TwltPooledPollThread : public TwltPollThread {
 public:
  TwltPooledPollThread(bool createSuspended, TThreadProc pollproc, void* data,
                       std::shared_ptr<TwltPollPoolState> pool, const std::string& taskName);

 protected:
  void Execute() override;
  void TerminatedSet() override;

 private:
  friend class TwltPollThreadPool;
  // Hands the thread its next procedure and wakes it.
  void GiveWork(TThreadProc pollproc, void* data);
  // Waits for GiveWork (or Terminate) at most `ms`; true when woken.
  bool WaitMore(int ms);

  std::shared_ptr<TwltPollPoolState> FPool;
  std::mutex FMoreLock;
  std::condition_variable FMoreSignal;
  bool FMore = false;  // auto-reset: taken by the wait that sees it
};

// The idle pooled threads, newest last.
class TwltPollThreadPool {
 public:
  static constexpr int kDefaultFirstIdleWait = 100;
  static constexpr int kDefaultSecondIdleWait = 10000;

  TwltPollThreadPool();
  // Ends the idle threads and waits until they have left; threads running a procedure go on and
  // end when it is done.
  ~TwltPollThreadPool();
  TwltPollThreadPool(const TwltPollThreadPool&) = delete;
  TwltPollThreadPool& operator=(const TwltPollThreadPool&) = delete;

  // Runs pollproc(data) on the thread that went idle last, or on a new one; a non-empty taskName
  // names the thread. The thread frees itself.
  TwltPooledPollThread* StartPollThread(TThreadProc pollproc, void* data,
                                        const std::string& taskName);

  int IdleCount() const;
  // The stack of new threads (0: the system's default).
  std::size_t StackSize() const;
  void SetStackSize(std::size_t bytes);
  // The two idle waits in milliseconds (tests shorten them).
  void SetIdleWaits(int firstMs, int secondMs);

 private:
  std::shared_ptr<TwltPollPoolState> FState;
};

}  // namespace halyard
