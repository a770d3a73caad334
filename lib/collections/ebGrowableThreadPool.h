// The growable thread pool: worker threads that run short jobs, started on demand up to a
// maximum and retired after a spell of idleness down to a minimum. Clients hold the container,
// which can be shut down and restarted; the engine behind it owns the workers and the job queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "collections/CollectionsExceptions.h"
#include "core/ebInterface.h"
#include "core/ebPxaLinkedList.h"
#include "core/ebPxaSync.h"
#include "core/ebPxaThread.h"

namespace halyard {

// Controls a pool of worker threads.
class IPoolController : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{175DC917-6834-4A88-ADE2-F21F7906CB08}";
  // Stops the pool: no new jobs, workers leave, jobs still queued are dropped without running.
  virtual void Shutdown() = 0;
  // Hands one job to the pool; true when it was queued. A false result means the job will never
  // run: the pool is shutting down, or every worker is busy and the maximum is reached (and no
  // worker came free within the timings' grace).
  virtual bool DispatchThread(const TRef<IPxaThreadHandler>& threadhandler) = 0;
  // Replaces the engine by a new one.
  virtual void Restart(std::int32_t minimumThreads, std::int32_t maximumThreads,
                       std::uint32_t threadLifeTime) = 0;
  // Whether an engine is present.
  virtual bool Active() = 0;
  // Queued jobs that no worker has taken yet.
  virtual std::int32_t PendingJobCount() = 0;
};

// Makes a worker thread, created suspended, that runs `handler`; the pool sets it to free itself
// and starts it.
using TPxaThreadCreationEvent = std::function<TPxaThread*(const TRef<IPxaThreadHandler>& handler)>;

// The times the pool works with. The defaults are the production values; tests shorten them.
struct TThreadPoolTimings {
  // The container raises a shorter idle lifetime to this floor (milliseconds).
  std::uint32_t MinimumThreadLifetime = 100000;
  // Shutdown looks this often, this far apart (milliseconds), for workers still alive: 30 s.
  std::int32_t ShutdownPollRounds = 300;
  std::uint32_t ShutdownPollInterval = 100;
  // A dispatch to a pool at its maximum with no idle worker waits this long (milliseconds) for a
  // worker to come free before it refuses the job. A job's end is often seen (through what the
  // job posted) a moment before its worker counts itself idle again.
  std::uint32_t FullPoolGrace = 100;
};

// The live threads of a pool, over the locked linked list.
class TPxaThreadList : public TObject {
 public:
  bool PutonHeadofList(TThread* data) { return FList.PutonHeadofList(data); }
  bool PutonTailofList(TThread* data) { return FList.PutonTailofList(data); }
  // Wait up to `timeOut` ms; `thread` is null when nothing came.
  bool GetFromHeadofList(TThread*& thread, std::uint32_t timeOut);
  bool GetFromTailofList(TThread*& thread, std::uint32_t timeOut);
  // Removes the first entry that is `thisOne` itself.
  bool Remove(TThread* thisOne);
  std::int32_t Count() { return FList.Count(); }

 private:
  TPxaLinkedList FList;
};

// The FIFO of queued jobs. It holds one reference per job; jobs never taken are dropped without
// running when the queue is destroyed.
class TPxaSuperDispatchQueue : public TObject {
 public:
  TPxaSuperDispatchQueue() = default;
  ~TPxaSuperDispatchQueue() override;
  TPxaSuperDispatchQueue(const TPxaSuperDispatchQueue&) = delete;
  TPxaSuperDispatchQueue& operator=(const TPxaSuperDispatchQueue&) = delete;

  // Asserts that the item is given.
  bool Put(const TRef<IPxaThreadHandler>& dispatchItem);
  // Waits up to `timeOut` ms, or until `interrupt` is signalled, for the head job and hands over
  // the queue's reference; `dispatchItem` is null when none came.
  bool Get(TRef<IPxaThreadHandler>& dispatchItem, std::uint32_t timeOut,
           TPxaEvent* interrupt = nullptr);
  std::int32_t Count() { return FQueue.Count(); }

 private:
  TPxaQueue FQueue;
};

// The engine: worker threads, the job queue and the counters. Each worker holds a reference to
// it through its handler, so the engine lives until the container and the last worker let go.
//
// Free-thread tokens count idle workers exactly: a worker gives one back when it becomes idle
// after a job and takes one back before it retires for idleness, so a dispatch that takes a
// token always finds a worker to run its job, and one that finds none starts a new worker.
class _TPxaGrowableThreadPool : public TebInterfacedObject,
                                public virtual IPoolController,
                                public virtual IPxaThreadHandler {
 public:
  // Makes the engine and starts `minimumThreads` workers. `threadCreate` may be empty.
  static TRef<_TPxaGrowableThreadPool> Create(std::int32_t minimumThreads,
                                              std::int32_t maximumThreads,
                                              std::uint32_t threadLifeTime,
                                              TPxaThreadCreationEvent threadCreate,
                                              const TThreadPoolTimings& timings = {});
  ~_TPxaGrowableThreadPool() override;

  // Refuses new jobs, wakes every worker to leave and waits (up to the timings' limit) for them;
  // workers still busy then are logged and shown in panel 0 of the framework's status manager,
  // and end when their job ends.
  void Shutdown() override;
  bool DispatchThread(const TRef<IPxaThreadHandler>& threadhandler) override;
  // Raises EPxaPoolError "Should only be called on container".
  void Restart(std::int32_t minimumThreads, std::int32_t maximumThreads,
               std::uint32_t threadLifeTime) override;
  // Raises EPxaPoolError "Active Designed to run on the container".
  bool Active() override;
  std::int32_t PendingJobCount() override { return FDispatchQ.Count(); }

  // The worker loop.
  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return TebInterfacedObject::MyClassname(); }

  // Workers that have not yet left their loop.
  std::int32_t ThreadCount() { return FThreadsInPool.Count(); }
  std::uint32_t ThreadLifetime() const { return FdwThreadLifetime; }

  // Engines not yet destroyed in this process (for diagnostics and tests).
  static std::int32_t LiveEngineCount();

 protected:
  // Engines are made only through Create (and by subclasses).
  template <class T, class... Args>
  friend TRef<T> MakeRef(Args&&... args);
  _TPxaGrowableThreadPool(std::int32_t minimumThreads, std::int32_t maximumThreads,
                          std::uint32_t threadLifeTime, TPxaThreadCreationEvent threadCreate,
                          const TThreadPoolTimings& timings);
  // FOnNeedThread when assigned, else a suspended TPxaThread for the handler.
  virtual TPxaThread* CreateWorkerThread(const TRef<IPxaThreadHandler>& handler);

 private:
  // Called holding FcsPool: makes, lists, counts and starts one worker.
  bool StartWorker();
  void StartMinimumThreads();
  // Called holding FcsPool by a worker that leaves its loop.
  void WorkerLeaves(bool& running);
  // One pass of the worker loop: a wait and what it woke for.
  void WorkerPass(TPxaThread& thread, TPxaWaitableCollection& waits, std::int32_t& jobsHandled,
                  bool& running);

  // Counts the engine as live from before its other members are made until they are all gone
  // (the queued jobs included).
  struct TLiveEngine {
    TLiveEngine();
    ~TLiveEngine();
  } FLive;
  TPxaCriticalSection FcsPool;
  TPxaEvent FExitEvent{true, false};
  std::uint32_t FdwThreadLifetime;
  TPxaSuperDispatchQueue FDispatchQ;
  TPxaSemaphore FJobsPending{0, 2147483647};
  std::int32_t FMinThreads;
  std::int32_t FMaxThreads;
  std::int32_t FCurrentThreads = 0;  // guarded by FcsPool
  TPxaThreadList FThreadsInPool;
  TPxaSemaphore FThreadsFree{0, 2147483647};
  std::atomic<bool> FShuttingDown{false};
  TPxaThreadCreationEvent FOnNeedThread;
  TThreadPoolTimings FTimings;
};

// The pool clients hold: it makes the engine and can shut it down and restart it. Make it with
// NewGrowableThreadPool (or call AfterConstruction), so that a descendant's CreateWorkerThread is
// the one the engine uses.
class TPxaGrowableThreadPool : public TebInterfacedObject, public virtual IPoolController {
 public:
  // A `threadLifeTime` (milliseconds) below the timings' floor (100 s) is raised to the floor.
  TPxaGrowableThreadPool(std::int32_t minimumThreads, std::int32_t maximumThreads,
                         std::uint32_t threadLifeTime, bool active,
                         const TThreadPoolTimings& timings = {});
  // Shuts the engine down.
  ~TPxaGrowableThreadPool() override;

  // Makes the engine when constructed Active and none is present.
  void AfterConstruction();

  void Shutdown() override;
  // Asserts that an engine is present.
  bool DispatchThread(const TRef<IPxaThreadHandler>& threadhandler) override;
  // Shuts down, then makes a new engine with these values; the stored values stay as they were.
  void Restart(std::int32_t minimumThreads, std::int32_t maximumThreads,
               std::uint32_t threadLifeTime) override;
  bool Active() override;
  std::int32_t PendingJobCount() override;

  std::int32_t MinimumThreads() const { return FMinimumThreads; }
  std::int32_t MaximumThreads() const { return FMaximumThreads; }
  std::uint32_t ThreadLifeTime() const { return FThreadLifeTime; }
  // The engine's workers; 0 without engine.
  std::int32_t ThreadCount();

 protected:
  // A suspended TPxaThread for the handler; a descendant can supply its own thread class.
  virtual TPxaThread* CreateWorkerThread(const TRef<IPxaThreadHandler>& handler);

 private:
  std::uint32_t FlooredLifetime(std::uint32_t lifetime) const;
  TRef<_TPxaGrowableThreadPool> Engine();
  void StartEngine(std::int32_t minimumThreads, std::int32_t maximumThreads,
                   std::uint32_t threadLifeTime);

  std::mutex FPoolLock;  // guards FPool
  TRef<_TPxaGrowableThreadPool> FPool;
  std::int32_t FMinimumThreads;
  std::int32_t FMaximumThreads;
  std::uint32_t FThreadLifeTime;
  bool FActive;
  TThreadPoolTimings FTimings;
};

// Makes a pool of class T and starts its engine when it is constructed Active.
template <class T = TPxaGrowableThreadPool, class... Args>
TRef<T> NewGrowableThreadPool(Args&&... args) {
  TRef<T> pool = MakeRef<T>(std::forward<Args>(args)...);
  pool->AfterConstruction();
  return pool;
}

}  // namespace halyard
