/*
 * Checks how a pool runs procedures on threads, keeps finished threads idle for reuse and lets
 * them go. A procedure returns true when it is done; its thread then counts as idle and can take
 * the next one or retire after its waits. Two helpers stand in for work, one that finishes at once
 * and one that holds its thread until released, and they report through atomics because they run
 * on pool threads. The tests poll for a state before each next step, as a thread goes idle some
 * time after its procedure has returned.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "support/TestHelpers.h"
#include "wlt/WltExceptions.h"
#include "wlt/WltLogRecorder.h"
#include "wlt/wltThreadPool.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;

// A procedure that records the thread it ran on and is done at once.
struct PoolRecorder {
  std::atomic<std::uint32_t> LastThread{0};
  std::atomic<int> Runs{0};
  TThreadProc Proc() {
    // Stores the thread before raising the count, so a test that has seen the new count can rely
    // on LastThread. The lambda keeps a pointer to the recorder, which must outlive the run.
    return [this](void*) {
      LastThread = CurrentThreadId();
      ++Runs;
      return true;
    };
  }
};

// A procedure that holds its thread until released.
struct PoolGate {
  std::promise<void> Release;
  // Built from the promise above it, so the order of these two members matters.
  std::shared_future<void> Released{Release.get_future().share()};
  std::atomic<bool> Entered{false};
  std::atomic<std::uint32_t> Thread{0};
  TThreadProc Proc() {
    return [this](void*) {
      // Set before Entered, so that Thread is valid for whoever has seen Entered become true.
      Thread = CurrentThreadId();
      Entered = true;
      // The limit keeps a failed test from holding the thread for good if nobody releases the
      // gate.
      Released.wait_for(10s);
      return true;
    };
  }
};

TEST(WltThreadPool, DoneThreadGoesIdleAndTheNewestIsReused) {
  TwltPollThreadPool pool;
  PoolRecorder recorder;
  TwltPooledPollThread* first = pool.StartPollThread(recorder.Proc(), nullptr, "first");
  ASSERT_TRUE(WaitUntil([&] { return pool.IdleCount() == 1; }));
  std::uint32_t firstThread = recorder.LastThread;
  EXPECT_EQ(pool.StartPollThread(recorder.Proc(), nullptr, "again"), first);
  // Both conditions are needed: the count rises while the procedure is still running, and the
  // thread is idle only after it has returned.
  ASSERT_TRUE(WaitUntil([&] { return recorder.Runs == 2 && pool.IdleCount() == 1; }));
  EXPECT_EQ(recorder.LastThread, firstThread);

  // Two idle threads: the one that went idle last takes the next procedure.
  PoolGate older;
  PoolGate newer;
  pool.StartPollThread(older.Proc(), nullptr, "");
  pool.StartPollThread(newer.Proc(), nullptr, "");
  ASSERT_TRUE(WaitUntil([&] { return older.Entered && newer.Entered; }));
  // The order of release decides the result. The newer gate's thread must be idle before the older
  // one is let go, so that the older gate's thread is the last to become idle and is picked next.
  newer.Release.set_value();
  ASSERT_TRUE(WaitUntil([&] { return pool.IdleCount() == 1; }));
  older.Release.set_value();
  ASSERT_TRUE(WaitUntil([&] { return pool.IdleCount() == 2; }));
  pool.StartPollThread(recorder.Proc(), nullptr, "");
  ASSERT_TRUE(WaitUntil([&] { return recorder.Runs == 3; }));
  EXPECT_EQ(recorder.LastThread, older.Thread);
}

TEST(WltThreadPool, RaisingProcedureIsLoggedAndCalledAgain) {
  TScopedWltLog log;
  TwltPollThreadPool pool;
  std::atomic<int> calls{0};
  pool.StartPollThread(
      [&](void* data) {
        EXPECT_EQ(data, &calls);
        // Calls 1 to 3 raise and call 4 returns true. That makes four calls but three log entries,
        // and shows that an exception neither ends the thread nor counts as done.
        if (++calls <= 3) throw EwltException("boom");
        return true;
      },
      &calls, "raising");
  ASSERT_TRUE(WaitUntil([&] { return pool.IdleCount() == 1; }));
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(log->Count("Exception in Poll thread for proc: $"), 3);
  EXPECT_EQ(log->Count("EwltException: boom"), 3);
}

TEST(WltThreadPool, IdleThreadRetiresAfterBothWaits) {
  TwltPollThreadPool pool;
  pool.SetIdleWaits(10, 40);
  PoolRecorder recorder;
  pool.StartPollThread(recorder.Proc(), nullptr, "");
  ASSERT_TRUE(WaitUntil([&] { return recorder.Runs == 1; }));
  std::uint32_t retired = recorder.LastThread;
  ASSERT_TRUE(WaitUntil([&] { return pool.IdleCount() == 0; }));
  pool.StartPollThread(recorder.Proc(), nullptr, "");
  ASSERT_TRUE(WaitUntil([&] { return recorder.Runs == 2; }));
  // A different thread id shows that the second procedure did not get the retired thread.
  EXPECT_NE(recorder.LastThread, retired);
}

// Threads that stop waiting while work is being handed out: every procedure still runs once.
TEST(WltThreadPool, EveryProcedureRunsWhileThreadsRetire) {
  TwltPollThreadPool pool;
  // With waits this short, threads give up at nearly the same moment as new work is handed to
  // them, which is the overlap under test.
  pool.SetIdleWaits(0, 1);
  std::atomic<int> runs{0};
  constexpr int kProcedures = 400;
  for (int i = 0; i < kProcedures; ++i) {
    pool.StartPollThread([&](void*) { return ++runs > 0; }, nullptr, "");
    // The pauses let some threads run out of work and retire, so the loop meets both idle threads
    // and missing ones.
    if (i % 16 == 0) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(WaitUntil([&] { return runs == kProcedures; }, TestTimeouts::Long()));
}

TEST(WltThreadPool, DestroyingThePoolEndsIdleThreadsAndSparesRunningOnes) {
  // Gate and flag are declared outside the pool's block because the procedure goes on using them
  // after the pool is gone.
  PoolGate running;
  std::atomic<bool> finished{false};
  auto began = std::chrono::steady_clock::now();
  {
    TwltPollThreadPool pool;
    PoolRecorder recorder;
    for (int i = 0; i < 3; ++i) pool.StartPollThread(recorder.Proc(), nullptr, "");
    // The three starts may share threads when one finishes early, so the test asks for at least
    // one idle thread and not for three.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Runs == 3 && pool.IdleCount() >= 1; }));
    pool.StartPollThread(
        [&](void* data) {
          running.Proc()(data);
          finished = true;
          return true;
        },
        nullptr, "");
    ASSERT_TRUE(WaitUntil([&] { return running.Entered.load(); }));
  }
  // The gate is still closed here, so a destructor that waited for the running procedure would use
  // up the gate's ten seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - began, TestTimeouts::Short());
  // The running procedure ends after its pool: its thread leaves without touching freed memory.
  running.Release.set_value();
  EXPECT_TRUE(WaitUntil([&] { return finished.load(); }));
  // The flag is set before the procedure returns. This pause gives the thread time to leave the
  // pool's code while the test is still running.
  std::this_thread::sleep_for(20ms);
}

TEST(WltThreadPool, NewThreadsGetThePoolsStackSize) {
  TwltPollThreadPool pool;
  // Set before the first start, since the size applies to threads as they are created.
  pool.SetStackSize(256 * 1024);
  std::atomic<std::size_t> stack{0};
  pool.StartPollThread(
      [&](void*) {
        pthread_attr_t attributes;
        std::size_t size = 0;
        // Reads the attributes of the running thread, which include its real stack size. If this
        // fails, size stays 0 and the wait below runs out.
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
          pthread_attr_getstacksize(&attributes, &size);
          pthread_attr_destroy(&attributes);
        }
        stack = size;
        return true;
      },
      nullptr, "");
  ASSERT_TRUE(WaitUntil([&] { return stack > 0; }));
  EXPECT_GE(stack.load(), 256u * 1024);
  // Sanitizer run-times add to what a thread asks for: compared with a default thread instead of
  // a fixed bound.
  std::size_t defaultStack = 0;
  std::thread([&] {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &defaultStack);
      pthread_attr_destroy(&attributes);
    }
  }).join();
  // With a default of 8 MiB, for example, the limit is 2 MiB, well above the 256 KiB asked for but
  // too low for a thread that ignored the setting.
  EXPECT_LT(stack.load(), defaultStack / 4);
}

}  // namespace
}  // namespace halyard
