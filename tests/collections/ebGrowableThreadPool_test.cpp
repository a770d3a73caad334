// The growable thread pool: growth to its maximum, idle retirement, queued jobs, failing jobs,
// shut-down and restart.
#include "collections/ebGrowableThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Drives the pool with jobs whose progress a test can see and hold back. A job signals when it has
// reached a worker and then waits at a gate, so a test knows how many workers are busy before it
// dispatches the next one or shuts down. Fakes for the log and the status texts record what the
// pool reports. Workers may outlive the test body, so the gates belong to the fixture, whose
// tear-down opens them and waits for the engines to go before it stops the framework.
constexpr std::uint32_t kLongWait = 5000;  // only ever reached when a test fails

// A job that says when it starts and then waits for its gate (when it has one).
class TGateJob : public TPxaThreadHandler {
 public:
  // The gate is borrowed and must outlive the job. Without one, the job runs straight through.
  explicit TGateJob(TPxaEvent* gate = nullptr) : FGate(gate) {}
  void ExecuteInThread(TPxaThread&) override {
    // Signalled before the wait, so a test can tell a job that has reached a worker from one still
    // queued. FRan follows the wait and therefore means that the job got past its gate.
    FStarted.Signal();
    if (FGate) FGate->Wait(kLongWait);
    FRan = true;
  }
  bool WaitStarted() { return FStarted.Wait(kLongWait) == WAIT_OBJECT_0; }
  // A zero wait polls without blocking, so this answers whether the job has started by now.
  bool Started() { return FStarted.Wait(0) == WAIT_OBJECT_0; }
  bool Ran() const { return FRan; }

 private:
  TPxaEvent* FGate;
  TPxaEvent FStarted{true, false};
  // Written by the worker and read by the test's thread while it polls, hence atomic.
  std::atomic<bool> FRan{false};
};

// A job that raises what it is given.
class TRaisingJob : public TPxaThreadHandler {
 public:
  explicit TRaisingJob(std::function<void()> raise) : FRaise(std::move(raise)) {}
  // Runs on the worker, so whatever the callable throws leaves the job there and the pool has to
  // deal with it.
  void ExecuteInThread(TPxaThread&) override { FRaise(); }

 private:
  std::function<void()> FRaise;
};

// A worker that waits for a gate before it enters the pool's loop.
class TGatedWorker : public TPxaThread {
 public:
  // Keeps a reference to the gate, which must therefore stay alive until the worker has passed it.
  TGatedWorker(const TRef<IPxaThreadHandler>& handler, TPxaEvent& gate)
      : TPxaThread(handler, true), FGate(gate) {}

 protected:
  void Execute() override {
    // Waiting before the base Execute leaves a thread that exists but has not begun to take jobs.
    // A gated job could not produce this state, since it has to be taken first.
    FGate.Wait(kLongWait);
    TPxaThread::Execute();
  }

 private:
  TPxaEvent& FGate;
};

// A pool whose workers are held at their start until the gate opens.
class TGatedPool : public TPxaGrowableThreadPool {
 public:
  // FGate is bound after the base constructor has finished, and a virtual call from inside that
  // constructor would not reach the override below. The workers therefore have to be created after
  // construction for the gate to hold them.
  TGatedPool(TPxaEvent& gate, std::int32_t minimum, std::int32_t maximum,
             const TThreadPoolTimings& timings)
      : TPxaGrowableThreadPool(minimum, maximum, 60000, true, timings), FGate(gate) {}

 protected:
  TPxaThread* CreateWorkerThread(const TRef<IPxaThreadHandler>& handler) override {
    return new TGatedWorker(handler, FGate);
  }

 private:
  TPxaEvent& FGate;
};

// The minimum lifetime of 0 lets tests use lifetimes as short as 30 milliseconds. Shut-down may
// poll up to 5000 times, so it normally sees its workers leave; tests that want it to give up
// lower the rounds to 3.
TThreadPoolTimings FastTimings() {
  TThreadPoolTimings timings;
  timings.MinimumThreadLifetime = 0;
  timings.ShutdownPollRounds = 5000;
  timings.ShutdownPollInterval = 1;
  return timings;
}

class GrowableThreadPool : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestFramework({.Log = FLog, .GlobalStorage = FStorage, .StatusManager = FStatus});
  }
  // A test that stopped at a failed ASSERT may have left its gates closed, and its workers would
  // then hold on until their waits run out. Signalling again a gate that a test has already opened
  // changes nothing.
  void TearDown() override {
    // Every engine goes once its workers have left; only then do the jobs it dropped go. The
    // gates stay until then, as jobs and workers wait on them.
    for (TPxaEvent* gate : {&FGate, &FFirstGate, &FWorkersGate}) gate->Signal();
    // The count covers engines rather than pools, because an engine can outlive the pool object
    // that started it. The framework must stay up until then, as departing workers still write to
    // the log.
    EXPECT_TRUE(WaitUntil([] { return _TPxaGrowableThreadPool::LiveEngineCount() == 0; }));
    StopTestFramework();
  }

  TRef<TLinesLog> FLog{new TLinesLog};
  TRef<TFakeStorage> FStorage{new TFakeStorage};
  TRef<TStatusTexts> FStatus{new TStatusTexts};
  // These are fixture members because locals of a test body are destroyed before TearDown runs,
  // while jobs and workers may still be waiting. One signal must release each waiter, as several
  // jobs can share a gate.
  TPxaEvent FGate{true, false};
  TPxaEvent FFirstGate{true, false};
  TPxaEvent FWorkersGate{true, false};
};

TEST_F(GrowableThreadPool, GrowsOnDemandToItsMaximumAndRefusesBeyondIt) {
  TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(2, 4, 60000, true, FastTimings());
  EXPECT_EQ(pool->ThreadCount(), 2);

  TPxaEvent& gate = FGate;
  std::vector<TRef<TGateJob>> busy;
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    busy.emplace_back(MakeRef<TGateJob>(&gate));
    // Waiting for each job to start makes sure its worker counts as busy before the next dispatch.
    // The counts then run 2, 2, 3, 4: the first two jobs use the initial workers and the later
    // ones each add a worker.
    ASSERT_TRUE(pool->DispatchThread(busy.back()));
    ASSERT_TRUE(busy.back()->WaitStarted());
    EXPECT_EQ(pool->ThreadCount(), std::max(2, index + 1));
  }

  auto refused = MakeRef<TGateJob>();
  // With four workers held at the gate and no room to grow, the job is turned away. The empty
  // queue shows that it was not kept for later either.
  EXPECT_FALSE(pool->DispatchThread(refused));
  EXPECT_EQ(pool->PendingJobCount(), 0);
  EXPECT_EQ(pool->ThreadCount(), 4);

  gate.Signal();
  for (const TRef<TGateJob>& job : busy) EXPECT_TRUE(WaitUntil([&] { return job->Ran(); }));
  EXPECT_FALSE(refused->Ran());
  EXPECT_EQ(refused->Refcount(), 1) << "the pool kept a reference to a job it refused";

  // Idle workers take the next jobs; the pool does not grow further.
  auto next = MakeRef<TGateJob>();
  // A job sets its flag shortly before its worker is free again, so a dispatch may still be
  // refused at this point. The wait repeats the call until the pool accepts the job.
  ASSERT_TRUE(WaitUntil([&] { return pool->DispatchThread(next); }));
  EXPECT_TRUE(WaitUntil([&] { return next->Ran(); }));
  EXPECT_EQ(pool->ThreadCount(), 4);
}

// A job that says it has ended (as a request posts its result) and then takes a moment to return.
class TLingeringJob : public TPxaThreadHandler {
 public:
  void ExecuteInThread(TPxaThread&) override {
    // Signals 30 milliseconds before returning. In that gap the job looks finished to the test
    // while its worker is still occupied.
    FEnded.Signal();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  bool WaitEnded() { return FEnded.Wait(kLongWait) == WAIT_OBJECT_0; }

 private:
  TPxaEvent FEnded{true, false};
};

// The pool can neither grow nor offer an idle worker, yet one is about to come free, so the
// dispatch must succeed. In the growth test the workers stay blocked and the job is refused. The
// three rounds check that a job taken this way leaves the pool able to do it again.
TEST_F(GrowableThreadPool, AFullPoolTakesAJobDispatchedAsTheLastJobEndsRatherThanRefuseIt) {
  TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(1, 1, 60000, true, FastTimings());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto ending = MakeRef<TLingeringJob>();
    ASSERT_TRUE(pool->DispatchThread(ending));
    ASSERT_TRUE(ending->WaitEnded());
    // The only worker is still inside the ending job.
    auto next = MakeRef<TGateJob>();
    ASSERT_TRUE(pool->DispatchThread(next));
    EXPECT_TRUE(next->WaitStarted());
    EXPECT_TRUE(WaitUntil([&] { return next->Ran(); }));
  }
  EXPECT_EQ(pool->ThreadCount(), 1);
}

// Three held jobs force three workers. Once the gate opens, each has handled one job, and after 30
// idle milliseconds two of them leave. That gives two "finished" lines in the log and one worker,
// the minimum.
TEST_F(GrowableThreadPool, IdleWorkersAboveTheMinimumRetireAndTheMinimumStays) {
  TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(1, 3, 30, true, FastTimings());
  TPxaEvent& gate = FGate;
  std::vector<TRef<TGateJob>> jobs;
  for (int index = 0; index < 3; ++index) {
    jobs.emplace_back(MakeRef<TGateJob>(&gate));
    ASSERT_TRUE(pool->DispatchThread(jobs.back()));
    ASSERT_TRUE(jobs.back()->WaitStarted());
  }
  EXPECT_EQ(pool->ThreadCount(), 3);
  gate.Signal();

  ASSERT_TRUE(WaitUntil([&] { return pool->ThreadCount() == 1; }));
  EXPECT_EQ(FLog->LinesWith("finished - Jobs Handled = 1").size(), 2u);
  // Several lifetimes later the last worker is still there.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(pool->ThreadCount(), 1);
}

// Guards the pool's idea of how many workers are idle. If the retired worker were still counted,
// the fourth job would be queued for a thread that no longer exists and wait behind the third.
TEST_F(GrowableThreadPool, AfterWorkersRetireABusyPoolStartsANewWorkerInsteadOfQueueing) {
  TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(1, 3, 30, true, FastTimings());
  TPxaEvent& firstGate = FFirstGate;
  auto first = MakeRef<TGateJob>(&firstGate);
  auto second = MakeRef<TGateJob>(&firstGate);
  ASSERT_TRUE(pool->DispatchThread(first));
  ASSERT_TRUE(pool->DispatchThread(second));
  ASSERT_TRUE(first->WaitStarted() && second->WaitStarted());
  firstGate.Signal();
  ASSERT_TRUE(WaitUntil([&] { return first->Ran() && second->Ran(); }));
  ASSERT_TRUE(WaitUntil([&] { return pool->ThreadCount() == 1; }));

  // One idle worker is left: the first job goes to it, the second needs a worker of its own
  // and must not wait behind the first.
  TPxaEvent& gate = FGate;
  auto third = MakeRef<TGateJob>(&gate);
  auto fourth = MakeRef<TGateJob>(&gate);
  ASSERT_TRUE(pool->DispatchThread(third));
  // The remaining idle worker must have taken the third job before the next dispatch. Otherwise
  // the fourth would not meet a busy pool.
  ASSERT_TRUE(third->WaitStarted());
  ASSERT_TRUE(pool->DispatchThread(fourth));
  EXPECT_TRUE(fourth->WaitStarted()) << "the job was queued behind a busy worker";
  EXPECT_EQ(pool->ThreadCount(), 2);
  gate.Signal();
}

// A worker whose job raises writes one log line and leaves, even though that takes the pool below
// its minimum of one. The replacement comes with the next dispatch, not at once. The three rows
// cover the library's own exceptions, standard ones and a thrown value that is no exception
// object.
TEST_F(GrowableThreadPool, AJobThatRaisesIsLoggedAndItsWorkerIsReplaced) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::string logged;
  };
  const Case cases[] = {
      {"class-library exception", [] { throw EConvertError("'x' is not a valid integer value"); },
       "Exception EConvertError at Thread pool job TRaisingJob raised an exception: 'x' is not a "
       "valid integer value"},
      {"standard exception", [] { throw std::out_of_range("index 7"); },
       "Exception Exception at Thread pool job TRaisingJob raised an exception: out_of_range: "
       "index 7"},
      {"anything else", [] { throw 42; },
       "Exception Exception at Thread pool job TRaisingJob raised an exception: Unknown "
       "exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(1, 1, 60000, true, FastTimings());
    // The test keeps no reference to the job, so the pool's own reference has to keep it alive
    // while it runs.
    ASSERT_TRUE(pool->DispatchThread(MakeRef<TRaisingJob>(c.raise)));
    ASSERT_TRUE(WaitUntil([&] { return pool->ThreadCount() == 0; }));
    // The log is shared by the three rounds. Each row expects a different text, so exactly one
    // line matches in each.
    EXPECT_EQ(FLog->LinesWith(c.logged).size(), 1u);

    auto next = MakeRef<TGateJob>();
    ASSERT_TRUE(pool->DispatchThread(next));
    EXPECT_TRUE(WaitUntil([&] { return next->Ran(); }));
    EXPECT_EQ(pool->ThreadCount(), 1);
  }
}

TEST_F(GrowableThreadPool, ShutdownDropsQueuedJobsUnrunAndReportsWorkersStillAlive) {
  TThreadPoolTimings timings = FastTimings();
  timings.ShutdownPollRounds = 3;
  TPxaEvent& workersGate = FWorkersGate;
  // Both workers wait at the gate ahead of their loop, so the two dispatched jobs are accepted and
  // stay in the queue. With 3 poll rounds, shut-down soon stops waiting and reports both workers
  // in the log and in the status texts.
  TRef<TGatedPool> pool = NewGrowableThreadPool<TGatedPool>(workersGate, 2, 2, timings);

  // Both workers are idle as far as the pool knows, but have not yet reached their loop.
  auto first = MakeRef<TGateJob>();
  auto second = MakeRef<TGateJob>();
  ASSERT_TRUE(pool->DispatchThread(first));
  ASSERT_TRUE(pool->DispatchThread(second));
  EXPECT_EQ(pool->PendingJobCount(), 2);

  pool->Shutdown();
  EXPECT_FALSE(pool->Active());
  EXPECT_EQ(FLog->LinesWith("Threads still alive = 2").size(), 1u);
  EXPECT_EQ(FStatus->Texts(), std::vector<std::string>{"0: Threads still alive! 2"});

  // The exit wins over the queued jobs: the workers leave, and the jobs go with the engine.
  workersGate.Signal();
  // The workers can leave now that the gate is open. Once the engine is gone, the test holds the
  // last reference to each job, which shows that the queue released them without running them.
  ASSERT_TRUE(WaitUntil([] { return _TPxaGrowableThreadPool::LiveEngineCount() == 0; }));
  EXPECT_FALSE(first->Ran());
  EXPECT_FALSE(second->Ran());
  EXPECT_EQ(first->Refcount(), 1);
  EXPECT_EQ(second->Refcount(), 1);
}

// Shut-down returns while the job is still inside its worker, as it does not break off a running
// job. The worker finishes the job after the gate opens, writes its usual "finished" line, and
// just then does the engine go.
TEST_F(GrowableThreadPool, ShutdownGivesUpOnABusyWorkerWhichEndsAfterItsJob) {
  TThreadPoolTimings timings = FastTimings();
  timings.ShutdownPollRounds = 3;
  TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(1, 1, 60000, true, timings);
  TPxaEvent& gate = FGate;
  auto job = MakeRef<TGateJob>(&gate);
  ASSERT_TRUE(pool->DispatchThread(job));
  ASSERT_TRUE(job->WaitStarted());

  pool->Shutdown();
  EXPECT_EQ(FLog->LinesWith("Threads still alive = 1").size(), 1u);
  EXPECT_FALSE(job->Ran());

  gate.Signal();
  ASSERT_TRUE(WaitUntil([] { return _TPxaGrowableThreadPool::LiveEngineCount() == 0; }));
  EXPECT_TRUE(job->Ran());
  EXPECT_EQ(FLog->LinesWith("finished - Jobs Handled = 1").size(), 1u);
}

// Idle workers leave within the polling time, so no thread is reported as still alive. From then
// on the pool has no engine: it reads as inactive and empty, and a dispatch raises an assertion
// instead of returning false.
TEST_F(GrowableThreadPool, ShutdownEndsIdleWorkersAndRestartMakesANewEngine) {
  TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(2, 4, 60000, true, FastTimings());
  pool->Shutdown();
  EXPECT_FALSE(pool->Active());
  EXPECT_EQ(pool->ThreadCount(), 0);
  EXPECT_EQ(pool->PendingJobCount(), 0);
  EXPECT_EQ(FLog->LinesWith("finished - Jobs Handled = 0").size(), 2u);
  EXPECT_TRUE(FLog->LinesWith("Threads still alive").empty());
  try {
    pool->DispatchThread(MakeRef<TGateJob>());
    ADD_FAILURE() << "dispatch without an engine did not raise";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("Assertion failure (lib/collections/ebGrowableThreadPool", 0), 0u)
        << e.Message();
  }

  // The arguments apply to the new engine, which starts with one worker. MinimumThreads goes on
  // returning the 2 given at construction, so it need not match the engine now running.
  pool->Restart(1, 2, 60000);
  EXPECT_TRUE(pool->Active());
  EXPECT_EQ(pool->ThreadCount(), 1);
  EXPECT_EQ(pool->MinimumThreads(), 2) << "the stored values stay";
  auto job = MakeRef<TGateJob>();
  ASSERT_TRUE(pool->DispatchThread(job));
  EXPECT_TRUE(WaitUntil([&] { return job->Ran(); }));
}

// The minimum wins at the start, giving three workers against a maximum of two. After that there
// is no room to grow, so the fourth job is refused while the three are held at the gate.
TEST_F(GrowableThreadPool, AMinimumAboveTheMaximumStartsTheMinimumAndNeverGrows) {
  TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(3, 2, 60000, true, FastTimings());
  EXPECT_EQ(pool->ThreadCount(), 3);
  TPxaEvent& gate = FGate;
  std::vector<TRef<TGateJob>> jobs;
  for (int index = 0; index < 3; ++index) {
    jobs.emplace_back(MakeRef<TGateJob>(&gate));
    ASSERT_TRUE(pool->DispatchThread(jobs.back()));
    ASSERT_TRUE(jobs.back()->WaitStarted());
  }
  EXPECT_FALSE(pool->DispatchThread(MakeRef<TGateJob>()));
  EXPECT_EQ(pool->ThreadCount(), 3);
  gate.Signal();
}

TEST_F(GrowableThreadPool, TheEngineRefusesTheContainersOperations) {
  // Made directly, without a pool around it and with a minimum of 0, so that calls meant for the
  // container reach the engine itself.
  TRef<_TPxaGrowableThreadPool> engine = _TPxaGrowableThreadPool::Create(0, 1, 60000, nullptr);
  struct Case {
    const char* expected;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"Should only be called on container", [&] { engine->Restart(1, 1, 1); }},
      {"Active Designed to run on the container", [&] { engine->Active(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    try {
      c.call();
      ADD_FAILURE() << "did not raise";
    } catch (const EPxaPoolError& e) {
      EXPECT_EQ(e.Message(), c.expected);
    }
  }
  // TearDown waits until no engine is left, and no pool object exists here that would shut this
  // one down.
  engine->Shutdown();
}

// Uses the default timings, where the lower limit is 100000 milliseconds: 99999 is raised to it
// and 200000 is kept. The pool is created inactive, so no worker is started and the test does
// without the fixture and its framework.
TEST(GrowableThreadPoolLifetime, ShortLifetimesAreRaisedToOneHundredSeconds) {
  struct Case {
    std::uint32_t given;
    std::uint32_t used;
  };
  const Case cases[] = {{5, 100000}, {10000, 100000}, {99999, 100000}, {200000, 200000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    TRef<TPxaGrowableThreadPool> pool = NewGrowableThreadPool(1, 1, c.given, false);
    EXPECT_EQ(pool->ThreadLifeTime(), c.used);
    EXPECT_FALSE(pool->Active());
  }
}

TEST(SuperDispatchQueue, HoldsOneReferencePerJobAndDropsUntakenJobsUnrun) {
  auto taken = MakeRef<TGateJob>();
  auto left = MakeRef<TGateJob>();
  {
    TPxaSuperDispatchQueue queue;
    ASSERT_TRUE(queue.Put(taken));
    ASSERT_TRUE(queue.Put(left));
    // One reference is the test's own and one is the queue's.
    EXPECT_EQ(taken->Refcount(), 2);
    try {
      // A nil job has to be refused on the way in, where the caller is still at hand. The
      // assertion leaves the two queued jobs as they were.
      queue.Put(nullptr);
      ADD_FAILURE() << "a nil job was queued";
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message().rfind("TPxaSuperDispatchQueue.Put - AdispatchItem is nil", 0), 0u);
    }

    TRef<IPxaThreadHandler> got;
    // The zero timeout returns at once, as a job is already waiting. Jobs come out in the order
    // they went in, so this is the first one.
    ASSERT_TRUE(queue.Get(got, 0));
    EXPECT_EQ(got.get(), static_cast<IPxaThreadHandler*>(taken.get()));
    EXPECT_EQ(taken->Refcount(), 2) << "the queue's reference is handed over, not copied";
    got = nullptr;
    EXPECT_EQ(queue.Count(), 1);
  }
  // The queue is gone at this point. The count of the taken job fell when got was cleared, and
  // that of the other when the queue was destroyed with the job still inside, unrun.
  EXPECT_EQ(taken->Refcount(), 1);
  EXPECT_EQ(left->Refcount(), 1);
  EXPECT_FALSE(left->Ran());
}

}  // namespace
}  // namespace halyard
