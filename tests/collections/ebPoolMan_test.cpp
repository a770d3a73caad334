// Fixed pools: lending, versions, purging, the report, the semaphore queue and the write lock.
#include "collections/ebPoolMan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/StringList.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "util/ebCommon.h"

#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::atomic<int> gItemsMade{0};
std::atomic<int> gItemsFreed{0};
std::atomic<bool> gFailMaking{false};

int NextSerial() {
  if (gFailMaking) throw EOSError("Cannot connect to the database");
  return ++gItemsMade;
}

// An item that knows its serial number and counts the items made and freed.
class TTestItem : public TPooledItem {
 public:
  explicit TTestItem(std::int32_t position)
      : TPooledItem(position), Serial(NextSerial()), Position(position) {}
  ~TTestItem() override { ++gItemsFreed; }
  const int Serial;
  const std::int32_t Position;
};

TTestItem* AsTest(TPooledItem* item) {
  return dynamic_cast<TTestItem*>(item);
}

std::string UniqueLockName() {
  static std::atomic<int> counter{0};
  return "halyard-pooltest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Runs `work` on another thread and waits for it.
void OnOtherThread(const std::function<void()>& work) {
  std::thread thread(work);
  thread.join();
}

class FixedPool : public ::testing::Test {
 protected:
  void SetUp() override {
    gItemsMade = 0;
    gItemsFreed = 0;
    gFailMaking = false;
  }
  void TearDown() override { gFailMaking = false; }
};

TEST_F(FixedPool, LendsFreeItemsReusesReturnedOnesAndRefusesWhenFull) {
  TFixedPoolMgr pool(PooledItemClass<TTestItem>(), 2, false);
  TPooledItem* first = pool.LockItem();
  TPooledItem* second = pool.LockItem();
  EXPECT_EQ(AsTest(first)->Position, 0);
  EXPECT_EQ(AsTest(second)->Position, 1);
  EXPECT_TRUE(first->Inuse());
  EXPECT_EQ(first->LockCounter(), 1u);
  EXPECT_EQ(first->LastLockThreadId(), SystemThreadId());
  EXPECT_EQ(pool.LockCount(), 2);

  try {
    pool.LockItem();
    ADD_FAILURE() << "a full pool lent a third item";
  } catch (const EHL7PoolOverflow& e) {
    EXPECT_EQ(e.Message(), "Pool is at maximum size");
    EXPECT_EQ(e.RaisedBy(), "TFixedPoolMgr");
  }

  pool.UnlockItem(first);
  EXPECT_FALSE(first->Inuse());
  EXPECT_EQ(pool.LockItem(), first);
  EXPECT_EQ(first->LockCounter(), 2u);
  EXPECT_EQ(gItemsMade, 2);
}

TEST_F(FixedPool, ABrokenItemComingBackPurgesIdleItemsAndOldLentItemsAreReplacedLater) {
  TFixedPoolMgr pool(PooledItemClass<TTestItem>(), 3, true);
  EXPECT_EQ(pool.ItemCount(), 3);
  TPooledItem* broken = pool.LockItem();
  TPooledItem* lent = pool.LockItem();
  broken->SetBroken(true);

  pool.UnlockItem(broken);
  EXPECT_EQ(pool.ItemVersion(), 2);
  EXPECT_EQ(pool.ItemCount(), 1) << "the lent item stays";
  EXPECT_EQ(gItemsFreed, 2);

  pool.UnlockItem(lent);
  EXPECT_EQ(pool.ItemCount(), 1) << "an old item is replaced when next lent, not when returned";
  TPooledItem* replacement = pool.LockItem();
  EXPECT_EQ(gItemsFreed, 3);
  EXPECT_EQ(AsTest(replacement)->Serial, 4);
  EXPECT_EQ(AsTest(replacement)->Position, 0);
  EXPECT_EQ(replacement->ItemVersion(), 2);
}

TEST_F(FixedPool, AfterRecreateNoItemOfAnOlderVersionIsLent) {
  TFixedPoolMgr pool(PooledItemClass<TTestItem>(), 2, false);
  TPooledItem* kept = pool.LockItem();
  pool.UnlockItem(pool.LockItem());
  pool.RecreatePooledItemsWhenPossible();
  EXPECT_EQ(pool.ItemCount(), 1);
  pool.UnlockItem(kept);

  for (int borrower = 0; borrower < 2; ++borrower) {
    SCOPED_TRACE(borrower);
    TPooledItem* item = pool.LockItem();
    EXPECT_EQ(item->ItemVersion(), 2);
    EXPECT_NE(AsTest(item)->Serial, 1);
  }
}

TEST_F(FixedPool, DestroysIdleItemsUnusedForLongerThanTheSecondsGiven) {
  TFixedPoolMgr pool(PooledItemClass<TTestItem>(), 3, false);
  TPooledItem* lent = pool.LockItem();
  TPooledItem* stale = pool.LockItem();
  TPooledItem* recent = pool.LockItem();
  pool.UnlockItem(stale);
  pool.UnlockItem(recent);
  stale->SetLastUse(IncSecond(Now(), -10));

  pool.DestroyItemsNotUsedForXSeconds(5);
  EXPECT_EQ(pool.ItemCount(), 2);
  EXPECT_EQ(gItemsFreed, 1);
  pool.DestroyItemsNotUsedForXSeconds(0);
  EXPECT_EQ(pool.ItemCount(), 1);
  EXPECT_TRUE(lent->Inuse());
}

TEST_F(FixedPool, SizeChangesAndShutdownRespectLentItems) {
  TFixedPoolMgr pool(PooledItemClass<TTestItem>(), 3, true);
  TPooledItem* first = pool.LockItem();
  TPooledItem* second = pool.LockItem();
  ExpectRaises<EHL7PoolError>([&] { pool.SetPoolSize(1); },
                              "Cannot reset poolsize to smaller than number of locked items");
  pool.SetPoolSize(2);
  EXPECT_EQ(pool.PoolSize(), 2);
  pool.UnlockItem(second);

  // Items go from the last; the lent first item stops the shut-down after the others are gone.
  ExpectRaises<EHL7PoolShutdownErorrConnectionInUse>([&] { pool.Shutdown(); },
                                                     "Server still busy - try again later");
  EXPECT_EQ(pool.ItemCount(), 1);
  EXPECT_EQ(pool.PoolSize(), 0);

  pool.UnlockItem(first);
  pool.Shutdown();
  EXPECT_EQ(pool.ItemCount(), 0);
  EXPECT_EQ(pool.PoolSize(), 0);
  ExpectRaises<EHL7PoolOverflow>([&] { pool.LockItem(); }, "Pool is at maximum size");
}

TEST_F(FixedPool, StartAllServersFillsThePoolUpToItsSize) {
  TFixedPoolMgr pool(PooledItemClass<TTestItem>(), 3, false);
  pool.LockItem();
  pool.StartAllServers();
  EXPECT_EQ(pool.ItemCount(), 3);
  EXPECT_EQ(pool.LockCount(), 1);
  pool.StartAllServers();
  EXPECT_EQ(gItemsMade, 3);
}

TEST_F(FixedPool, ReportsThePoolAndEachItem) {
  TFixedPoolMgr pool(PooledItemClass<TTestItem>(), 3, true);
  // Times count in milliseconds: an item used in the millisecond it was made shows no unlock.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  TPooledItem* lent = pool.LockItem();
  TPooledItem* returned = pool.LockItem();
  pool.UnlockItem(returned);

  TStringList state;
  pool.GetPoolItemsState(state);
  ASSERT_EQ(state.Count(), 10);
  EXPECT_EQ(state[0], "Pool type = TTestItem");
  EXPECT_EQ(state[1], "Maximum pool size = 3");
  EXPECT_EQ(state[2], "Pooled Items in Use 1/3 (current pool size).");
  EXPECT_EQ(state[3], "");
  for (int index : {4, 6, 8}) EXPECT_EQ(state[index], "  - - - - - - - - - - - - - - - - -");

  const std::string thread = Format("$%x (%d)", {SystemThreadId(), SystemThreadId()});
  const std::string lentText = state[5];
  EXPECT_EQ(lentText.rfind("Item 0: In Use, Last Used: ", 0), 0u) << lentText;
  EXPECT_NE(
      lentText.find(", Lock counter: 1\r\nLocking Thread Id: " + thread + "\r\n  Lock stack: \r\n"),
      std::string::npos)
      << lentText;
  EXPECT_EQ(lentText.substr(lentText.size() - 2), "\r\n");

  const std::string returnedText = state[7];
  EXPECT_EQ(returnedText.rfind("Item 1: Available, Last Used: ", 0), 0u) << returnedText;
  EXPECT_NE(returnedText.find("\r\nLast locking Thread Id: " + thread + " at "), std::string::npos);
  EXPECT_NE(returnedText.find("  Last lock stack: \r\n"), std::string::npos);
  EXPECT_NE(returnedText.find("\r\n\r\nLast unlocking Thread Id: " + thread + " at "),
            std::string::npos);
  EXPECT_NE(returnedText.find("  Last unlock stack: \r\n"), std::string::npos);
  EXPECT_EQ(lent->LockCounter(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Semaphore queues

TEST_F(FixedPool, AQueueBorrowerWaitsForAReturnedItemOrTimesOut) {
  TSemaphoreQueue queue(PooledItemClass<TTestItem>(), 2, 5000);
  TPooledItem* first = queue.LockItem();
  TPooledItem* second = queue.LockItem();

  TPooledItem* waited = nullptr;
  std::thread borrower([&] { waited = queue.LockItem(); });
  queue.UnLockItem(first);
  borrower.join();
  EXPECT_EQ(waited, first);

  queue.ResetTimeout(20);
  try {
    queue.LockItem();
    ADD_FAILURE() << "a third borrower got an item";
  } catch (const EHL7PoolOverflow& e) {
    EXPECT_EQ(e.Message(), "The time out was reached while waiting for a semaphore resource.");
    EXPECT_EQ(e.RaisedBy(), "TSemaphoreQueue");
  }
  queue.UnLockItem(second);
  queue.UnLockItem(waited);
}

TEST_F(FixedPool, AFailingPoolGivesTheQueuePlaceBack) {
  struct Case {
    const char* name;
    std::function<void(TSemaphoreQueue&)> breakPool;
    std::string message;
    std::function<void(TSemaphoreQueue&)> mendPool;
  };
  TPooledItem* held = nullptr;
  const Case cases[] = {
      {"items cannot be made", [](TSemaphoreQueue&) { gFailMaking = true; },
       "Cannot connect to the database", [](TSemaphoreQueue&) { gFailMaking = false; }},
      {"pool made smaller than the queue",
       [&](TSemaphoreQueue& queue) {
         held = queue.LockItem();
         queue.SetPoolSize(1);
       },
       "Pool is at maximum size",
       [&](TSemaphoreQueue& queue) {
         queue.UnLockItem(held);
         queue.SetPoolSize(2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSemaphoreQueue queue(PooledItemClass<TTestItem>(), 2, 20);
    c.breakPool(queue);
    for (int attempt = 0; attempt < 3; ++attempt)
      ExpectRaises<EHL7PoolOverflow>([&] { queue.LockItem(); }, c.message);
    c.mendPool(queue);
    // Both places are still there once the pool works again.
    TPooledItem* first = queue.LockItem();
    TPooledItem* second = queue.LockItem();
    EXPECT_NE(first, second);
    queue.UnLockItem(first);
    queue.UnLockItem(second);
  }
}

TEST_F(FixedPool, AQueueShutDownRefusesBorrowers) {
  TSemaphoreQueue queue(PooledItemClass<TTestItem>(), 2, 20);
  queue.UnLockItem(queue.LockItem());
  queue.Shutdown();
  EXPECT_EQ(queue.PoolSize(), 0);
  ExpectRaises<EHL7PoolShutdownError>([&] { queue.LockItem(); },
                                      "Server shutting down! - no new connections available");
}

// ---------------------------------------------------------------------------------------------
// Write lock

TEST_F(FixedPool, WritersOfTheSameNameExcludeEachOtherButNotReaders) {
  const std::string name = UniqueLockName();
  TSemaphoreQueueWithWriteLock first(PooledItemClass<TTestItem>(), 2, 1000, name);
  TSemaphoreQueueWithWriteLock second(PooledItemClass<TTestItem>(), 2, 1000, name);
  second.SetWriteLockTimeout(20);

  TPooledItem* writing = first.WriteLockItem();
  OnOtherThread([&] {
    ExpectRaises<EHL7PoolOverflow>([&] { second.WriteLockItem(); }, "Unable to get write lock");
    second.UnLockItem(second.LockItem());
  });
  first.UnLockWriteItem(writing);
  OnOtherThread([&] { second.UnLockWriteItem(second.WriteLockItem()); });
}

TEST_F(FixedPool, AWriterThatGetsNoItemGivesTheWriteLockBack) {
  const std::string name = UniqueLockName();
  TSemaphoreQueueWithWriteLock queue(PooledItemClass<TTestItem>(), 1, 20, name);
  TSemaphoreQueueWithWriteLock other(PooledItemClass<TTestItem>(), 1, 20, name);
  other.SetWriteLockTimeout(20);

  TPooledItem* reading = queue.LockItem();
  ExpectRaises<EHL7PoolOverflow>(
      [&] { queue.WriteLockItem(); },
      "The time out was reached while waiting for a semaphore resource.");
  OnOtherThread([&] { other.UnLockWriteItem(other.WriteLockItem()); });
  queue.UnLockItem(reading);
}

TEST_F(FixedPool, AnAbandonedWriteLockIsTakenOverAndLogged) {
  auto log = MakeRef<TLinesLog>(llError);
  TTestServices services;
  services.Log = log;
  StartTestFramework(services);
  const std::string name = UniqueLockName();
  const std::string report = "Write lock " + name +
                             " was abandoned by a holder that ended without releasing it; taken "
                             "over";
  {
    TSemaphoreQueueWithWriteLock queue(PooledItemClass<TTestItem>(), 2, 20, name);
    queue.SetWriteLockTimeout(20);
    TPooledItem* abandoned = nullptr;
    // This writer's thread ends holding the lock.
    OnOtherThread([&] { abandoned = queue.WriteLockItem(); });

    TPooledItem* writing = queue.WriteLockItem();
    EXPECT_NE(writing, nullptr);
    EXPECT_EQ(log->LinesWith(report).size(), 1u);
    queue.UnLockWriteItem(writing);
    queue.UnLockItem(abandoned);
    // Given back properly, the lock passes on without a report.
    OnOtherThread([&] { queue.UnLockWriteItem(queue.WriteLockItem()); });
    EXPECT_EQ(log->LinesWith(report).size(), 1u);
  }
  StopTestFramework();
}

TEST_F(FixedPool, AQueueGoingAwayWaitsForItsLentItems) {
  for (bool shutdownFirst : {false, true}) {
    SCOPED_TRACE(shutdownFirst ? "Shutdown, then destroyed" : "destroyed");
    auto queue = std::make_unique<TSemaphoreQueue>(PooledItemClass<TTestItem>(), 2, 20);
    TPooledItem* lent = queue->LockItem();
    std::atomic<bool> returned{false};
    std::thread borrower([&, pool = queue.get()] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_EQ(AsTest(lent)->Position, 0);  // still alive under its borrower
      returned = true;
      pool->UnLockItem(lent);
    });
    if (shutdownFirst) {
      queue->Shutdown();
      EXPECT_TRUE(returned.load());
      ExpectRaises<EHL7PoolShutdownError>(
          [&] { queue->LockItem(); }, "Server shutting down! - no new connections available");
    }
    queue.reset();
    EXPECT_TRUE(returned.load());
    borrower.join();
    EXPECT_EQ(gItemsFreed.load(), gItemsMade.load());
  }
}

TEST_F(FixedPool, AnItemThatDoesNotComeBackInTimeIsLeftToItsBorrower) {
  TSemaphoreQueue queue(PooledItemClass<TTestItem>(), 2, 20);
  queue.SetShutdownTimeout(std::chrono::milliseconds(20));
  TPooledItem* lent = queue.LockItem();
  ExpectRaises<EHL7PoolShutdownErorrConnectionInUse>([&] { queue.Shutdown(); },
                                                     "Server still busy - try again later");
  EXPECT_EQ(gItemsFreed.load(), 0);
  queue.UnLockItem(lent);
}

}  // namespace
}  // namespace halyard
