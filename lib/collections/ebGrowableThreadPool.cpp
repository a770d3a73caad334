// The growable thread pool: the engine's worker loop, dispatch and shut-down, and the container
// that clients hold.
#include "collections/ebGrowableThreadPool.h"

#include <mutex>

#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebCriticalSection.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStackTrace.h"
#include "core/ebStatusIntf.h"

namespace halyard {

namespace {

constexpr const char* kWorkerFinished = "ThreadID: %s finished - Jobs Handled";
constexpr const char* kThreadsStillAlive = "Threads still alive";
constexpr const char* kThreadsStillAliveStatus = "Threads still alive! %d";
constexpr const char* kJobRaised = "Thread pool job %s raised an exception";
constexpr const char* kJobFailedWhere = "TPxaGrowableThreadPool job";
constexpr const char* kWorkerPassWhere = "TPxaGrowableThreadPool.ExecuteInThread";

// The pool's lock, held on the stack: taking and leaving it asks for no memory, so a worker
// that leaves while memory is short still gives its place back.
using TPoolLock = std::lock_guard<TCriticalSection>;

std::atomic<std::int32_t> gLiveEngines{0};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Thread list and dispatch queue

bool TPxaThreadList::GetFromHeadofList(TThread*& thread, std::uint32_t timeOut) {
  void* data = nullptr;
  bool found = FList.GetFromHeadofList(data, timeOut);
  thread = found ? static_cast<TThread*>(data) : nullptr;
  return found;
}

bool TPxaThreadList::GetFromTailofList(TThread*& thread, std::uint32_t timeOut) {
  void* data = nullptr;
  bool found = FList.GetFromTailofList(data, timeOut);
  thread = found ? static_cast<TThread*>(data) : nullptr;
  return found;
}

bool TPxaThreadList::Remove(TThread* thisOne) {
  void* removed = nullptr;
  return FList.Remove(
      thisOne, [](void* wanted, void* nodeData) { return wanted == nodeData; }, removed);
}

TPxaSuperDispatchQueue::~TPxaSuperDispatchQueue() {
  void* data = nullptr;
  while (FQueue.Get(data, 0)) static_cast<IInterface*>(data)->_Release();
}

bool TPxaSuperDispatchQueue::Put(const TRef<IPxaThreadHandler>& dispatchItem) {
  HALYARD_ASSERT(dispatchItem != nullptr, "TPxaSuperDispatchQueue.Put - AdispatchItem is nil");
  // The queue keeps the job's single IInterface identity with a reference of its own.
  IInterface* identity = dispatchItem.get();
  identity->_AddRef();
  if (FQueue.Put(identity)) return true;
  identity->_Release();
  return false;
}

bool TPxaSuperDispatchQueue::Get(TRef<IPxaThreadHandler>& dispatchItem, std::uint32_t timeOut,
                                 TPxaEvent* interrupt) {
  dispatchItem = nullptr;
  void* data = nullptr;
  if (!FQueue.Get(data, timeOut, interrupt)) return false;
  IInterface* identity = static_cast<IInterface*>(data);
  dispatchItem = TRef<IPxaThreadHandler>(dynamic_cast<IPxaThreadHandler*>(identity));
  identity->_Release();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Engine

_TPxaGrowableThreadPool::_TPxaGrowableThreadPool(std::int32_t minimumThreads,
                                                 std::int32_t maximumThreads,
                                                 std::uint32_t threadLifeTime,
                                                 TPxaThreadCreationEvent threadCreate,
                                                 const TThreadPoolTimings& timings)
    : FdwThreadLifetime(threadLifeTime),
      FMinThreads(minimumThreads),
      FMaxThreads(maximumThreads),
      FOnNeedThread(std::move(threadCreate)),
      FTimings(timings) {}

_TPxaGrowableThreadPool::TLiveEngine::TLiveEngine() {
  ++gLiveEngines;
}

_TPxaGrowableThreadPool::TLiveEngine::~TLiveEngine() {
  --gLiveEngines;
}

TRef<_TPxaGrowableThreadPool> _TPxaGrowableThreadPool::Create(std::int32_t minimumThreads,
                                                              std::int32_t maximumThreads,
                                                              std::uint32_t threadLifeTime,
                                                              TPxaThreadCreationEvent threadCreate,
                                                              const TThreadPoolTimings& timings) {
  // The caller's reference exists before any worker takes one, so a worker that ends early can
  // never free a half-made engine.
  TRef<_TPxaGrowableThreadPool> engine = MakeRef<_TPxaGrowableThreadPool>(
      minimumThreads, maximumThreads, threadLifeTime, std::move(threadCreate), timings);
  engine->StartMinimumThreads();
  return engine;
}

_TPxaGrowableThreadPool::~_TPxaGrowableThreadPool() {
  FShuttingDown = true;
  // The members go in reverse order; the dispatch queue drops the jobs still queued.
}

std::int32_t _TPxaGrowableThreadPool::LiveEngineCount() {
  return gLiveEngines.load();
}

TPxaThread* _TPxaGrowableThreadPool::CreateWorkerThread(const TRef<IPxaThreadHandler>& handler) {
  if (FOnNeedThread) return FOnNeedThread(handler);
  return new TPxaThread(handler, true);
}

bool _TPxaGrowableThreadPool::StartWorker() {
  TPxaThread* thread = CreateWorkerThread(TRef<IPxaThreadHandler>(this));
  if (!thread) return false;
  HALYARD_ASSERT(thread->CreatedSuspended() && !thread->Started(),
                 "Worker threads must be created suspended");
  thread->SetFreeOnTerminate(true);
  // Listed before it starts, so that a worker always finds itself in the list when it leaves.
  if (!FThreadsInPool.PutonTailofList(thread)) {
    delete thread;
    return false;
  }
  ++FCurrentThreads;
  try {
    thread->Start();
  } catch (...) {
    FThreadsInPool.Remove(thread);
    --FCurrentThreads;
    delete thread;
    throw;
  }
  return true;
}

void _TPxaGrowableThreadPool::StartMinimumThreads() {
  std::int32_t started = 0;
  {
    TPoolLock lock(FcsPool.CS());
    while (FCurrentThreads < FMinThreads && StartWorker()) ++started;
  }
  if (started > 0) FThreadsFree.Release(started);
}

bool _TPxaGrowableThreadPool::DispatchThread(const TRef<IPxaThreadHandler>& threadhandler) {
  if (FShuttingDown) return false;
  // A token means an idle worker will take the job; without one a new worker is needed.
  if (FThreadsFree.Wait(0) != WAIT_OBJECT_0) {
    bool atMaximum = false;
    {
      TPoolLock lock(FcsPool.CS());
      atMaximum = FCurrentThreads >= FMaxThreads;
      if (!atMaximum && !StartWorker()) return false;
    }
    // A worker gives its token back only after its job has returned, and the job's caller may
    // already have seen the job's end and dispatched again: wait briefly for that worker rather
    // than refuse while it is about to be idle.
    if (atMaximum && FThreadsFree.Wait(FTimings.FullPoolGrace) != WAIT_OBJECT_0) return false;
  }
  TPoolLock lock(FcsPool.CS());
  if (!FDispatchQ.Put(threadhandler)) return false;
  FJobsPending.Release(1);
  return true;
}

void _TPxaGrowableThreadPool::Restart(std::int32_t, std::int32_t, std::uint32_t) {
  throw EPxaPoolError("Should only be called on container");
}

bool _TPxaGrowableThreadPool::Active() {
  throw EPxaPoolError("Active Designed to run on the container");
}

void _TPxaGrowableThreadPool::WorkerLeaves(bool& running) {
  --FCurrentThreads;
  running = false;
}

void _TPxaGrowableThreadPool::ExecuteInThread(TPxaThread& thread) {
  const std::string threadId = std::to_string(SystemThreadId());
  std::int32_t jobsHandled = 0;
  bool running = true;
  {
    TPxaWaitableCollection waits;
    waits.AddObject(FExitEvent);  // index 0: wins over pending jobs
    waits.AddObject(FJobsPending);
    while (running) {
      // A pass that fails outside its job (a wait that ran out of memory) retires the worker as
      // a failed job does; leaving asks for no memory.
      const bool passed = RunServicePass(
          kWorkerPassWhere, [&] { WorkerPass(thread, waits, jobsHandled, running); });
      if (!passed) {
        TPoolLock lock(FcsPool.CS());
        if (running) WorkerLeaves(running);
      }
    }
  }
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendInteger(llInfo, kWorkerFinished, {threadId}, jobsHandled);
  });
  // The last touch of the engine's state: Shutdown waits for this list to empty.
  FThreadsInPool.Remove(&thread);
}

void _TPxaGrowableThreadPool::WorkerPass(TPxaThread& thread, TPxaWaitableCollection& waits,
                                         std::int32_t& jobsHandled, bool& running) {
  const std::uint32_t code = waits.Wait(false, FdwThreadLifetime);
  if (code == WAIT_OBJECT_0) {
    thread.Terminate();
    TPoolLock lock(FcsPool.CS());
    WorkerLeaves(running);
  } else if (code == WAIT_OBJECT_0 + 1) {
    if (thread.Terminated()) {
      // Someone asked this worker to stop: hand the job signal on to another worker, and take
      // back a token if one is there, as this idle worker no longer counts.
      TPoolLock lock(FcsPool.CS());
      WorkerLeaves(running);
      FJobsPending.Release(1);
      FThreadsFree.Wait(0);
      return;
    }
    TRef<IPxaThreadHandler> job;
    // The job is queued before its signal; only the exit event stops this wait.
    if (!FDispatchQ.Get(job, INFINITE, &FExitEvent)) {
      thread.Terminate();
      TPoolLock lock(FcsPool.CS());
      WorkerLeaves(running);
      return;
    }
    // The job's failure, memory that ran out included, is logged under the job's class.
    const bool ran = RunServicePassAt(
        kJobFailedWhere, [&] { return Format(kJobRaised, {job->MyClassname()}); },
        [&] {
          job->ExecuteInThread(thread);
          ++jobsHandled;
        });
    if (!ran) {
      // The worker retires; a later dispatch starts a replacement.
      TPoolLock lock(FcsPool.CS());
      WorkerLeaves(running);
    }
    // Idle again as soon as the job has returned: dropping it may take a while.
    if (running) FThreadsFree.Release(1);
    job = nullptr;
  } else if (code == WAIT_TIMEOUT) {
    TPoolLock lock(FcsPool.CS());
    // A worker above the minimum retires, unless every token is already promised to a
    // dispatched job that is on its way to it.
    if (FCurrentThreads > FMinThreads && FThreadsFree.Wait(0) == WAIT_OBJECT_0)
      WorkerLeaves(running);
  } else {
    TPoolLock lock(FcsPool.CS());
    WorkerLeaves(running);
  }
}

void _TPxaGrowableThreadPool::Shutdown() {
  FShuttingDown = true;
  FExitEvent.Signal();
  for (std::int32_t round = 0; FThreadsInPool.Count() > 0 && round < FTimings.ShutdownPollRounds;
       ++round)
    TThread::Sleep(static_cast<int>(FTimings.ShutdownPollInterval));
  const std::int32_t alive = FThreadsInPool.Count();
  if (alive == 0) return;
  // Shut-down goes on whatever the reports do.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendInteger(llError, kThreadsStillAlive, alive);
  });
  RunWithoutRaising("TPxaGrowableThreadPool.Shutdown", [&] {
    if (TRef<IStatusManager> status = Framework()->StatusManager())
      status->SetStatusText(kThreadsStillAliveStatus, {alive}, 0);
  });
}

// ---------------------------------------------------------------------------------------------
// Container

TPxaGrowableThreadPool::TPxaGrowableThreadPool(std::int32_t minimumThreads,
                                               std::int32_t maximumThreads,
                                               std::uint32_t threadLifeTime, bool active,
                                               const TThreadPoolTimings& timings)
    : FMinimumThreads(minimumThreads),
      FMaximumThreads(maximumThreads),
      FThreadLifeTime(0),
      FActive(active),
      FTimings(timings) {
  FThreadLifeTime = FlooredLifetime(threadLifeTime);
}

TPxaGrowableThreadPool::~TPxaGrowableThreadPool() {
  try {
    Shutdown();
  } catch (...) {
  }
}

std::uint32_t TPxaGrowableThreadPool::FlooredLifetime(std::uint32_t lifetime) const {
  return lifetime < FTimings.MinimumThreadLifetime ? FTimings.MinimumThreadLifetime : lifetime;
}

void TPxaGrowableThreadPool::AfterConstruction() {
  if (FActive && !Active()) StartEngine(FMinimumThreads, FMaximumThreads, FThreadLifeTime);
}

void TPxaGrowableThreadPool::StartEngine(std::int32_t minimumThreads, std::int32_t maximumThreads,
                                         std::uint32_t threadLifeTime) {
  // The engine calls back into this container for threads; it does so only while starting and
  // while dispatching, and both happen only while the container is alive.
  TRef<_TPxaGrowableThreadPool> engine = _TPxaGrowableThreadPool::Create(
      minimumThreads, maximumThreads, threadLifeTime,
      [this](const TRef<IPxaThreadHandler>& handler) { return CreateWorkerThread(handler); },
      FTimings);
  std::lock_guard<std::mutex> guard(FPoolLock);
  FPool = std::move(engine);
}

TRef<_TPxaGrowableThreadPool> TPxaGrowableThreadPool::Engine() {
  std::lock_guard<std::mutex> guard(FPoolLock);
  return FPool;
}

TPxaThread* TPxaGrowableThreadPool::CreateWorkerThread(const TRef<IPxaThreadHandler>& handler) {
  return new TPxaThread(handler, true);
}

void TPxaGrowableThreadPool::Shutdown() {
  TRef<_TPxaGrowableThreadPool> engine;
  {
    std::lock_guard<std::mutex> guard(FPoolLock);
    engine = std::move(FPool);
    FPool = nullptr;
  }
  if (engine) engine->Shutdown();
}

bool TPxaGrowableThreadPool::DispatchThread(const TRef<IPxaThreadHandler>& threadhandler) {
  TRef<_TPxaGrowableThreadPool> engine = Engine();
  HALYARD_ASSERT(engine != nullptr, "Assertion failure");
  return engine->DispatchThread(threadhandler);
}

void TPxaGrowableThreadPool::Restart(std::int32_t minimumThreads, std::int32_t maximumThreads,
                                     std::uint32_t threadLifeTime) {
  Shutdown();
  StartEngine(minimumThreads, maximumThreads, FlooredLifetime(threadLifeTime));
}

bool TPxaGrowableThreadPool::Active() {
  return Engine() != nullptr;
}

std::int32_t TPxaGrowableThreadPool::PendingJobCount() {
  TRef<_TPxaGrowableThreadPool> engine = Engine();
  return engine ? engine->PendingJobCount() : 0;
}

std::int32_t TPxaGrowableThreadPool::ThreadCount() {
  TRef<_TPxaGrowableThreadPool> engine = Engine();
  return engine ? engine->ThreadCount() : 0;
}

}  // namespace halyard
