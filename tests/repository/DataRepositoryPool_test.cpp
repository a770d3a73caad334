// The connection pools: readers follow the pool's upstream database, one writer at a time,
// bounded waits for slots and the write lock, and readers that go on while a writer commits.
#include "repository/DataRepositoryPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "RepositoryFixture.h"
#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/UserCodesSQLite.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Fixture for tests that take handles from the shared pools. The pools are reached through free
// functions and not owned by the fixture, so they have to be freed after each test, or the next
// one would start with pooled connections left over.
class DataRepositoryPoolTest : public RepositoryTest {
 protected:
  void TearDown() override {
    // The pools go before the base teardown because their connections have files open below
    // Base(). The handles local to a test body are already released by then.
    FreeDataRepositoryPools();
    RepositoryTest::TearDown();
  }
  TRef<IDataRepositoryConfig> Config() { return FrameworkConfig()->DataRepositoryConfig(); }
};

TEST_F(DataRepositoryPoolTest, SwitchingTheUpstreamDatabaseMovesEveryConnection) {
  // Set before the first handle is taken, because the pool picks up its upstream database from the
  // configuration, as the file name of the first reader shows.
  Config()->SetLastDatabaseIdentifier("X");
  TRef<IDataRepositoryReader> held = DataRepositoryReader();
  EXPECT_EQ(held->Database().Filename(), Base() + "data_repository/X.db3");
  {
    // With one reader held, these two need connections of their own. Both fall idle at the end of
    // the block, which gives 1 held + 2 idle = 3 items.
    TRef<IDataRepositoryReader> idle1 = DataRepositoryReader();
    TRef<IDataRepositoryReader> idle2 = DataRepositoryReader();
  }
  EXPECT_EQ(DataRepositoryPool().ItemCount(), 3);
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    // Identifiers are compared without regard to case, so "x" counts as the current "X" and the
    // pool is left alone. The writer takes an idle item, so the count stays at 3.
    writer->SetDatabaseIdentifier("x");
  }
  EXPECT_EQ(DataRepositoryPool().DatabaseIdentifier(), "X") << "other case: no switch";
  EXPECT_EQ(DataRepositoryPool().ItemCount(), 3);
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    // A real switch. Of the three items one is held, one is the writer's and one is idle. The idle
    // one is freed at once, which leaves 2.
    writer->SetDatabaseIdentifier("Y");
    EXPECT_EQ(writer->Database().Filename(), Base() + "data_repository/Y.db3");
  }
  EXPECT_EQ(DataRepositoryPool().DatabaseIdentifier(), "Y");
  EXPECT_EQ(Config()->GetLastDatabaseIdentifier(), "Y");
  EXPECT_EQ(DataRepositoryPool().ItemCount(), 2)
      << "the idle item was freed; the held one and the writer's stay until next taken";
  EXPECT_TRUE(held->Database().DatabaseOpen()) << "a held item is left to its holder";
  EXPECT_EQ(held->Database().Filename(), Base() + "data_repository/X.db3");
  // Gives a connection that still points at X back to the pool. The two readers below are held
  // together, so between them they must take that item too and find it moved to Y.
  held = nullptr;
  TRef<IDataRepositoryReader> later = DataRepositoryReader();
  TRef<IDataRepositoryReader> another = DataRepositoryReader();
  EXPECT_EQ(later->Database().Filename(), Base() + "data_repository/Y.db3");
  EXPECT_EQ(another->Database().Filename(), Base() + "data_repository/Y.db3");
  EXPECT_EQ(DataRepositoryPool().ItemCount(), 2) << "old items were replaced when taken";
}

TEST_F(DataRepositoryPoolTest, SlotAndWriteLockWaitsAreBounded) {
  EXPECT_EQ(kDataRepositoryPoolSize, 30);
  EXPECT_EQ(kDataRepositorySlotWaitMs, 10000);
  EXPECT_EQ(kDataRepositoryWriteLockWaitMs, 5000u);
  // The default waits are checked above and then cut to 200 ms, so the overflow cases below do not
  // take 10 and 5 seconds.
  DataRepositoryPool().SetWaitTimes(200, 200);
  std::vector<TRef<IDataRepositoryReader>> readers;
  // Takes all 30 slots, so the next request has to wait for one and then time out.
  for (int index = 0; index < 30; ++index) readers.push_back(DataRepositoryReader());
  const auto started = std::chrono::steady_clock::now();
  ExpectRaises<EHL7PoolOverflow>(
      [] { DataRepositoryReader(); },
      "The time out was reached while waiting for a semaphore resource.");
  // Shows that the request really waited and did not fail at once. The bound is below the 200 ms
  // wait to leave room for timer inaccuracy.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150));
  // Frees one slot about 50 ms into the 200 ms wait. Until the join this thread alone touches the
  // vector, which is why the clear comes after it.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    readers.pop_back();
  });
  DataRepositoryReader();  // waits for the slot the other thread gives back
  release.join();
  readers.clear();

  TRef<IDataRepositoryWriter> first = DataRepositoryWriter();
  TRef<IDataRepositoryWriter> again = DataRepositoryWriter();  // the same thread may re-enter
  // Giving up the inner handle must not release the lock while the outer one lives. The attempt on
  // the second thread below still has to fail.
  again = nullptr;
  // Needs another thread, since a second request on this one would simply re-enter the lock.
  std::thread second([] {
    ExpectRaises<EHL7PoolOverflow>([] { DataRepositoryWriter(); }, "Unable to get write lock");
  });
  second.join();
  first = nullptr;
  std::thread third([] { EXPECT_TRUE(DataRepositoryWriter()); });
  third.join();
}

// A writer holds a write transaction open; a reader on another thread reads meanwhile.
TEST_F(DataRepositoryPoolTest, ReadersGoOnWhileAWriterCommits) {
  {
    // Commits one row as the baseline. The block ends the writer's hold on the write lock, which
    // the writer thread needs next.
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    writer->Database().AddTable("T", "RDF||Key^ST~DeleteDate^TS~A^ST", true, "");
    writer->Database().AddData("T", 1, RowText(1, "before"));
  }
  std::atomic<bool> writing{false};
  std::atomic<bool> readerDone{false};
  std::thread writerThread([&] {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    writer->Database().BeginBatch();
    for (int key = 2; key < 500; ++key) writer->Database().AddData("T", key, RowText(key, "new"));
    // Raised after the inserts and before the commit, so the reads below run while the transaction
    // is open.
    writing = true;
    // Held for up to three seconds, or until the reader has read.
    WaitUntil([&] { return readerDone.load(); }, std::chrono::seconds(3));
    writer->Database().CommitBatch();
  });
  WaitUntil([&] { return writing.load(); });
  std::chrono::steady_clock::duration slowest{};
  for (int read = 0; read < 20; ++read) {
    const auto started = std::chrono::steady_clock::now();
    // Taken anew in each round, so the measured time covers getting a connection as well as the
    // query.
    TRef<IDataRepositoryReader> reader = DataRepositoryReader();
    EXPECT_EQ(reader->Database().RetrieveData("T")->Count(), 1) << "the uncommitted rows unseen";
    slowest = std::max(slowest, std::chrono::steady_clock::now() - started);
  }
  readerDone = true;
  writerThread.join();
  // A read blocked by the writer could last up to the three seconds the transaction is held, so
  // one second tells the two apart.
  EXPECT_LT(slowest, std::chrono::milliseconds(1000)) << "no read waited for the writer";
  TRef<IDataRepositoryReader> reader = DataRepositoryReader();
  // Key 1 from the baseline plus keys 2 to 499 make 499 rows. The join above ensures that the
  // commit is finished.
  EXPECT_EQ(reader->Database().RetrieveRecordCount("T"), 499);
}

TEST_F(DataRepositoryPoolTest, UserCodesHandleMakesTheFileWithItsTable) {
  // The file must be absent first, or the checks below would not prove that taking the handle
  // creates it.
  ASSERT_FALSE(std::filesystem::exists(UserCodesFilename()));
  TRef<IUserCodesPooledItem> codes = DataRepositoryUserCodes();
  EXPECT_TRUE(std::filesystem::exists(UserCodesFilename()));
  EXPECT_TRUE(codes->Database().TableExists(kUserCodesTable));
  EXPECT_EQ(Scalar(codes->Database(),
                   "SELECT COUNT(*) FROM sqlite_master WHERE name = 'User_Codes_IDX'"),
            "1");
}

}  // namespace
}  // namespace halyard
