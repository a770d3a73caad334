// The SQLite wrapper: errors with their codes, text binding, nested transactions and busy retries.
#include "store/SQLiteDB.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "store/StoreFixture.h"

namespace halyard {
namespace {

// Runs the wrapper against a real database file with a one-column table, which SetUp creates anew
// for each test. FDb is the connection under test. Tests about access rights and locking open a
// second connection on the same file, so that one side can be refused while the other goes on.
// Most checks pair the reported state or error code with a row count, which shows what really
// reached the table.
class SQLiteDBTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    FDb.Open(Path("wrapper.db"));
    // The column has no declared type, so SQLite stores a value as it was bound and typeof() shows
    // that type.
    FDb.Execute("CREATE TABLE t(v)");
  }
  std::int64_t Count() {
    // This uses FDb's own connection, which would also see its uncommitted rows; the tests
    // therefore count after the transaction has ended.
    TSQLiteStatement count = FDb.Prepare("SELECT count(*) FROM t");
    count.Step();
    return count.ColumnInt64(0);
  }
  TSQLiteDatabase FDb;
};

TEST_F(SQLiteDBTest, EmptyTextIsBoundAsTextNotNull) {
  TSQLiteStatement insert = FDb.Prepare("INSERT INTO t VALUES(?)");
  // SQLite binds NULL when it is given a null text pointer, so an empty string has to arrive as a
  // non-null pointer with length zero.
  insert.BindText(1, "");
  insert.Step();
  TSQLiteStatement select = FDb.Prepare("SELECT typeof(v), v FROM t");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.ColumnText(0), "text");
  EXPECT_FALSE(select.Step());
}

TEST_F(SQLiteDBTest, FailuresCarrySQLiteCodeAndMessage) {
  try {
    FDb.Execute("SELECT * FROM missing");
    FAIL() << "no error";
  } catch (const ESQLite3& e) {
    EXPECT_EQ(e.ErrorCode(), SQLITE_ERROR);
    EXPECT_EQ(std::string(e.what()), "no such table: missing");
  }
  // SQLite itself accepts blank SQL and returns no statement; the wrapper turns that into an
  // error.
  EXPECT_THROW(FDb.Prepare("  "), ESQLite3);
}

TEST_F(SQLiteDBTest, ReadOnlyConnectionReadsButNeverWritesOrCreates) {
  FDb.Execute("INSERT INTO t VALUES(1)");
  TSQLiteDatabase reader;
  reader.OpenReadOnly(Path("wrapper.db"));
  TSQLiteStatement select = reader.Prepare("SELECT v FROM t");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(1, select.ColumnInt(0));
  select.Finalize();
  try {
    reader.Execute("INSERT INTO t VALUES(2)");
    FAIL() << "no error";
  } catch (const ESQLite3& e) {
    EXPECT_EQ(e.ErrorCode(), SQLITE_READONLY);
  }
  EXPECT_EQ(1, Count());
  TSQLiteDatabase missing;
  EXPECT_THROW(missing.OpenReadOnly(Path("missing.db")), ESQLite3);
  EXPECT_FALSE(missing.Connected());
  EXPECT_FALSE(std::filesystem::exists(Path("missing.db")));
}

TEST_F(SQLiteDBTest, OnlyTheOutermostTransactionCommits) {
  FDb.BeginTransaction();
  FDb.BeginTransaction();
  FDb.Execute("INSERT INTO t VALUES(1)");
  // The inner Commit only lowers the depth from 2 to 1; the row becomes permanent with the second
  // one.
  FDb.Commit();
  EXPECT_TRUE(FDb.InTransaction());
  FDb.Commit();
  EXPECT_FALSE(FDb.InTransaction());
  EXPECT_EQ(Count(), 1);

  FDb.BeginTransaction();
  FDb.Execute("INSERT INTO t VALUES(2)");
  FDb.Rollback();
  EXPECT_EQ(FDb.TransactionDepth(), 0);
  EXPECT_FALSE(FDb.InTransaction());
  EXPECT_EQ(Count(), 1);
  FDb.Rollback();  // nothing open: no error
}

TEST_F(SQLiteDBTest, AnInnerRollbackKeepsTheOuterCommitFromCommitting) {
  FDb.BeginTransaction();
  FDb.Execute("INSERT INTO t VALUES(1)");
  FDb.BeginTransaction();
  FDb.Execute("INSERT INTO t VALUES(2)");
  FDb.Rollback();
  // Later statements still run inside the transaction, not in autocommit mode.
  EXPECT_EQ(FDb.TransactionDepth(), 1);
  EXPECT_TRUE(FDb.InTransaction());
  FDb.Execute("INSERT INTO t VALUES(3)");
  try {
    // The depth is back at 1, so this is the outermost Commit. It raises and undoes rows 1, 2 and
    // 3 alike, including the one inserted after the inner rollback.
    FDb.Commit();
    FAIL() << "the commit went through";
  } catch (const ESQLite3& e) {
    EXPECT_EQ(e.ErrorCode(), SQLITE_ABORT);
    EXPECT_EQ(std::string(e.what()), "Transaction rolled back by an inner rollback");
  }
  EXPECT_FALSE(FDb.InTransaction());
  EXPECT_EQ(Count(), 0);
  // The mark does not outlive its transaction.
  FDb.BeginTransaction();
  FDb.Execute("INSERT INTO t VALUES(4)");
  FDb.Commit();
  EXPECT_EQ(Count(), 1);
  // An outer rollback after an inner one ends quietly.
  FDb.BeginTransaction();
  FDb.BeginTransaction();
  FDb.Rollback();
  FDb.Rollback();
  EXPECT_FALSE(FDb.InTransaction());
}

TEST_F(SQLiteDBTest, BusyStepIsRetriedThenRaised) {
  TSQLiteDatabase other(Path("wrapper.db"));
  // An immediate transaction takes the write lock at once. A deferred one would hold no lock yet,
  // and the insert below would succeed.
  other.BeginTransaction(TSQLiteTransactionKind::tkImmediate);
  TSQLiteStatement insert = FDb.Prepare("INSERT INTO t VALUES(3)");
  insert.SetBusyRetries(3, 1);
  try {
    insert.Step();
    FAIL() << "the insert got the lock";
  } catch (const ESQLite3& e) {
    EXPECT_EQ(e.ErrorCode(), SQLITE_BUSY);
  }
  other.Commit();
  // A failed statement is reset before it runs again. The next Step returns false because an
  // INSERT yields no row, and the count of 1 shows that the refused tries left nothing behind.
  insert.Reset();
  EXPECT_FALSE(insert.Step());
  EXPECT_EQ(Count(), 1);
}

}  // namespace
}  // namespace halyard
