// Locks named by text: per-thread re-entrant ownership, waiting for a name held elsewhere,
// guards, shut-down and the usage-error texts.
#include "core/ebStringLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/StringList.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;

// A hang of the code under test fails the wait for a future; nothing correct comes near it.
constexpr auto kBound = 10s;
// Time given to a thread that is expected to stay blocked.
constexpr auto kBlocked = 30ms;

// gtest builds a new fixture object for each test, so every test starts with its own monitor. The
// tests can therefore reuse "P1", and a Shutdown in one test cannot reach the next.
class ebStringLock : public testing::Test {
 protected:
  TRef<TebStringMonitor> monitor{new TebStringMonitor};

  // Runs `work` on another thread and waits for it.
  template <typename Work>
  static void OnOtherThread(Work work) {
    // The async policy forces a new thread, which matters because ownership is per thread. get()
    // waits for the end and also rethrows whatever `work` threw.
    std::async(std::launch::async, work).get();
  }
};

TEST_F(ebStringLock, RelockingKeepsTheNameUntilTheLastUnlock) {
  monitor->LockResource("P1");
  monitor->LockResource("P1");
  // Two locks less one unlock leave one level held, so the name must still count as locked and the
  // other thread below must block.
  monitor->UnLockResource("P1");
  EXPECT_TRUE(monitor->IsResourceLocked("P1"));

  std::atomic<bool> locked{false};
  auto other = std::async(std::launch::async, [&] {
    monitor->LockResource("P1");
    locked = true;
    monitor->UnLockResource("P1");
  });
  EXPECT_EQ(other.wait_for(kBlocked), std::future_status::timeout);
  EXPECT_FALSE(locked);
  monitor->UnLockResource("P1");
  ASSERT_EQ(other.wait_for(kBound), std::future_status::ready);
  other.get();
  EXPECT_TRUE(locked);
  EXPECT_FALSE(monitor->IsResourceLocked("P1"));
}

TEST_F(ebStringLock, OtherNamesProceedAndCaseDoesNotMatter) {
  monitor->LockResource("P1");
  OnOtherThread([&] {
    monitor->LockResource("P2");
    // "p1" is held by the test's main thread, which is another thread as seen from here. "P2" is
    // held by the calling thread itself, so the next check is false although the name is locked.
    EXPECT_TRUE(monitor->IsResourceLockedByAnotherThread("p1"));
    EXPECT_FALSE(monitor->IsResourceLockedByAnotherThread("P2"));
    monitor->UnLockResource("p2");
  });
  monitor->LockResource("p1");  // the same lock, taken again
  monitor->UnLockResource("P1");
  EXPECT_TRUE(monitor->IsResourceLocked("P1"));
  monitor->UnLockResource("p1");
  EXPECT_FALSE(monitor->IsResourceLocked("P1"));
}

TEST_F(ebStringLock, UsageErrorsNameTheResourceAndChangeNothing) {
  struct Case {
    const char* name;
    bool lockedByOther;
    std::string expected;
  };
  const Case cases[] = {
      {"Never", false,
       "StringLock usage error: \"Never\" attempt to unlock resource that has not been locked"},
      {"Theirs", true,
       "StringLock usage error: Attempt to releasing resource \"Theirs\" from another thread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The locking thread has ended by the time this returns, yet the name stays locked in its
    // name. The unlock below therefore comes from the wrong thread.
    if (c.lockedByOther) OnOtherThread([&] { monitor->LockResource(c.name); });
    try {
      monitor->UnLockResource(c.name);
      FAIL() << "no exception";
    } catch (const EStringMonitor& e) {
      EXPECT_EQ(e.Message(), c.expected);
      EXPECT_EQ(e.ClassName(), c.lockedByOther ? "EStringMonitor_RemoveResourceFromWrongThread"
                                               : "EStringMonitor_StringResourceDoesNotExist");
    }
    // The refused unlock leaves the state as it was: "Never" is still unlocked and "Theirs" is
    // still locked.
    EXPECT_EQ(monitor->IsResourceLocked(c.name), c.lockedByOther);
  }
  // The monitor was left after each failure.
  monitor->LockResource("After");
  monitor->UnLockResource("After");
}

TEST_F(ebStringLock, ShutdownFailsEveryWaiterAndLaterLockersButAllowsUnlocking) {
  monitor->LockResource("P1");
  std::vector<std::future<std::string>> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.push_back(std::async(std::launch::async, [&]() -> std::string {
      try {
        monitor->LockResource("P1");
        return "locked";
      } catch (const EStringMonitor_Shutdown& e) {
        return e.Message();
      }
    }));
  // Both waiters must still be blocked here, otherwise the shut-down would be tested on later
  // lockers and not on threads already waiting.
  for (auto& waiter : waiters) EXPECT_EQ(waiter.wait_for(kBlocked), std::future_status::timeout);
  monitor->Shutdown();
  for (auto& waiter : waiters) {
    ASSERT_EQ(waiter.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(waiter.get(), "Resource not locked, shutting down.");
  }
  EXPECT_THROW(monitor->LockResource("P2"), EStringMonitor_Shutdown);
  // The owner can still give up its lock after the shut-down, so guards and cleanup code that run
  // late do not fail.
  monitor->UnLockResource("P1");
  EXPECT_FALSE(monitor->IsResourceLocked("P1"));
}

TEST_F(ebStringLock, GuardUnlocksWhenDroppedAndIsNotMadeAfterShutdown) {
  {
    TRef<IAutoResourceLock> guard = monitor->AutoLockResource("Patient");
    OnOtherThread([&] { EXPECT_TRUE(monitor->IsResourceLockedByAnotherThread("PATIENT")); });
  }
  EXPECT_FALSE(monitor->IsResourceLocked("Patient"));

  monitor->Shutdown();
  TRef<IAutoResourceLock> guard;
  // The exception leaves AutoLockResource before the assignment happens, so `guard` keeps its
  // empty value.
  EXPECT_THROW(guard = monitor->AutoLockResource("Patient"), EStringMonitor_Shutdown);
  EXPECT_FALSE(guard);
  EXPECT_EQ(monitor->Refcount(), 1);  // the failed guard kept no reference
}

TEST_F(ebStringLock, CurrentLocksListsTheNamesSortedWithoutCase) {
  monitor->LockResource("b");
  monitor->LockResource("A");
  TStringList locks;
  // An entry put in beforehand shows that CurrentLocks replaces the contents of the list: the
  // count is 2 afterwards, not 3.
  locks.Add("stale");
  monitor->CurrentLocks(locks);
  ASSERT_EQ(locks.Count(), 2);
  EXPECT_EQ(locks[0], "A");
  EXPECT_EQ(locks[1], "b");
  monitor->UnLockResource("a");
  monitor->UnLockResource("B");
}

TEST_F(ebStringLock, ManyThreadsOnOneNameNeverOverlap) {
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        TRef<IAutoResourceLock> guard = monitor->AutoLockResource("shared");
        // The increment is atomic and yields the new value, so a result of 2 or more means that
        // two threads were inside at once. The decrement has to come before the guard is dropped
        // at the end of the loop body, or a correct successor could be counted as an overlap.
        if (++inside > 1) overlapped = true;
        --inside;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(monitor->IsResourceLocked("shared"));
}

}  // namespace
}  // namespace halyard
