// The pooled settings file: connections shared by threads, the write lock shared by objects and
// processes, and transactions that end before each write returns.
#include "store/DISQLite3ThreadsafeIniFile.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/StoreNotices.h"
#include "core/StringList.h"
#include "platform/SetAsideFiles.h"
#include "store/SQLiteIoFaults.h"
#include "store/StoreFixture.h"
#include "support/ByteSweep.h"
#include "support/IoFaultLoop.h"
#include "support/RunAsUser.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using Clock = std::chrono::steady_clock;

class PooledIniFileTest : public ScratchFolderTest {
 public:
  // Public because HoldWriteLockInChild, a free function outside the fixture, uses it too.
  static constexpr TSQLiteIniPoolTimeouts kShortWaits{3000, 150};

 protected:
  std::string DbFile() const { return Path("pooled.db3"); }
  // The connections one settings file lends at most.
  static constexpr int kConnections = 10;
};

// Holds an object's write lock on a thread of its own until told to let go.
class WriteLockHolder {
 public:
  // Returns once the new thread has the write lock, so a test can start its rival right away. The
  // lock is taken and given back on that one thread, which leaves the test's own thread free to
  // compete for it.
  explicit WriteLockHolder(TDISQLite3ThreadsafeIniFile& ini) {
    std::promise<void> held;
    std::future<void> heldFuture = held.get_future();
    FThread = std::thread([&ini, &held, this] {
      TPooledItem* item = ini.Pool().WriteLockItem();
      held.set_value();
      FRelease.get_future().wait();
      ini.Pool().UnLockWriteItem(item);
    });
    heldFuture.wait();
  }
  // Joining after the release means the lock has been given back when the holder's scope ends; the
  // next write needs no wait of its own.
  ~WriteLockHolder() {
    FRelease.set_value();
    FThread.join();
  }

 private:
  std::promise<void> FRelease;
  std::thread FThread;
};

// True when a byte came within the time. A timeout, an interrupted poll and an end of file all
// give false. The tests keep their own copy of the pipe's write end open, so a child that died
// shows as a timeout, not as an end of file.
bool WaitForByte(int fd, int milliseconds) {
  pollfd entry{fd, POLLIN, 0};
  char byte;
  return poll(&entry, 1, milliseconds) == 1 && read(fd, &byte, 1) == 1;
}

// In a child process: takes the file's write lock, changes the database with `write`, tells the
// parent through `heldFd`, waits with `wait`, gives the lock back and ends.
[[noreturn]] void HoldWriteLockInChild(const std::string& dbFile, int heldFd,
                                       const std::function<void(TDISQLite3IniFileDb&)>& write,
                                       const std::function<void()>& wait) {
  alarm(20);  // never outlive a parent that failed
  // Made in the child, since an SQLite connection must not be carried across a fork. For the same
  // reason the tests that fork have no settings object open at that moment.
  TDISQLite3ThreadsafeIniFile ini(dbFile, PooledIniFileTest::kShortWaits);
  TPooledItem* item = ini.Pool().WriteLockItem();
  // The write goes straight to the borrowed connection. Through `ini` it would ask for the write
  // lock that this function already holds.
  write(static_cast<TSQLiteIniPooledItem*>(item)->DB(dbFile));
  (void)!::write(heldFd, "h", 1);
  wait();
  // Given back by hand because _exit runs no destructors. _exit also keeps the child from running
  // the test program's exit handlers and from flushing output buffers copied from the parent.
  ini.Pool().UnLockWriteItem(item);
  _exit(0);
}

TEST_F(PooledIniFileTest, WriteLockNameDropsCharactersFileNamesMayNotHold) {
  // The colon and both kinds of slash go; dots and the case of letters stay.
  EXPECT_EQ(TDISQLite3ThreadsafeIniFile::WriteLockNameFor("C:\\Data\\Halyard.mshared.db3"),
            "QD_MUTEX_CDataHalyard.mshared.db3");
  EXPECT_EQ(TDISQLite3ThreadsafeIniFile::WriteLockNameFor("/srv/qd/Halyard.db3"),
            "QD_MUTEX_srvqdHalyard.db3");
  EXPECT_THROW(TDISQLite3ThreadsafeIniFile empty(""), EAssertionFailed);
}

TEST_F(PooledIniFileTest, WriteIsCommittedBeforeItReturns) {
  TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
  TDISQLite3ThreadsafeIniFile other(DbFile(), kShortWaits);
  ini.WriteString("Server", "Port", "12abc");
  ini.UpdateFile();
  EXPECT_EQ(other.ReadString("SERVER", "PORT", ""), "12abc");
  // The text "12abc" reads as 12 here, by the same conversion as in the unpooled file.
  EXPECT_EQ(other.ReadInteger("server", "port", -1), 12);
  ini.DeleteKey("Server", "Port");
  EXPECT_FALSE(other.SectionExists("Server"));
  // A count of 0 shows that each call above gave its connection back.
  EXPECT_EQ(ini.Pool().LockCount(), 0);
}

TEST_F(PooledIniFileTest, SecondObjectOnThePathWaitsForTheWriteLockThenFails) {
  TDISQLite3ThreadsafeIniFile holder(DbFile(), kShortWaits);
  TDISQLite3ThreadsafeIniFile writer(DbFile(), kShortWaits);
  {
    // `holder` and `writer` are separate objects with separate pools and share nothing but the
    // path, so the lock has to belong to the file.
    WriteLockHolder held(holder);
    // The clock starts after the holder has the lock, so the time measured is the writer's own
    // wait.
    Clock::time_point started = Clock::now();
    try {
      writer.WriteString("S", "K", "v");
      FAIL() << "the write went through";
    } catch (const EHL7PoolOverflow& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to get write lock");
    }
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(kShortWaits.WriteLockWaitMs));
    // The refused write must not keep a connection; each one lost would leave the pool smaller.
    EXPECT_EQ(writer.Pool().LockCount(), 0);
  }
  writer.WriteString("S", "K", "v");
  EXPECT_EQ(holder.ReadString("S", "K", ""), "v");
}

TEST_F(PooledIniFileTest, WriterInAnotherProcessFailsAfterTheWait) {
  // Two pipes, one for each direction: through `held` the child reports that it has the lock,
  // through `release` the parent lets it go.
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // HoldWriteLockInChild does not return, so the child never runs the rest of the test.
  if (child == 0)
    HoldWriteLockInChild(
        DbFile(), held[1], [](TDISQLite3IniFileDb& db) { db.WriteString("S", "Child", "1"); },
        [&] { WaitForByte(release[0], 15000); });
  ASSERT_TRUE(WaitForByte(held[0], 10000));

  TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
  Clock::time_point started = Clock::now();
  std::string failure;
  try {
    ini.WriteString("S", "Parent", "1");
  } catch (const EHL7PoolOverflow& e) {
    failure = e.what();
  }
  // Taken before the child is let go, so the time for its ending is not counted in.
  auto waited = Clock::now() - started;
  (void)!write(release[1], "r", 1);
  int status = 0;
  waitpid(child, &status, 0);

  EXPECT_EQ(failure, "Unable to get write lock");
  EXPECT_GE(waited, std::chrono::milliseconds(kShortWaits.WriteLockWaitMs));
  // A normal end with code 0 tells that the child gave the lock back and was not ended by its
  // alarm.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ini.WriteString("S", "Parent", "1");
  EXPECT_EQ(ini.ReadString("S", "Parent", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "Child", ""), "1");
}

TEST_F(PooledIniFileTest, WritersOfTwoUsersOfAGroupSharedInstallationShareTheWriteLock) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "needs root to become two users";
  constexpr uid_t kFirstUser = 12345;
  constexpr uid_t kSecondUser = 12346;
  constexpr gid_t kGroup = 12345;
  // The set-group-ID bit makes files created in the folder take the folder's group, so whatever
  // either user creates here belongs to the group they share.
  ASSERT_EQ(::chmod(FRoot.c_str(), 02770), 0);
  ASSERT_EQ(::chown(FRoot.c_str(), ::geteuid(), kGroup), 0);
  {
    TDISQLite3ThreadsafeIniFile made(DbFile(), kShortWaits);
    made.WriteString("S", "Made", "1");
  }
  ASSERT_EQ(::chmod(DbFile().c_str(), 0660), 0);
  ASSERT_EQ(::chown(DbFile().c_str(), ::geteuid(), kGroup), 0);
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = RunAsUser(kFirstUser, kGroup, Path("run-first"), [&] {
    HoldWriteLockInChild(
        DbFile(), held[1], [](TDISQLite3IniFileDb& db) { db.WriteString("S", "First", "1"); },
        [&] { WaitForByte(release[0], 15000); });
  });
  ASSERT_TRUE(WaitForByte(held[0], 10000));
  // The other user's writer, with a runtime folder of its own, waits for the same lock.
  const pid_t writer = RunAsUser(kSecondUser, kGroup, Path("run-second"), [&] {
    // The outcome is turned round in this child: being refused the lock is the success and returns
    // normally, while a write that goes through becomes an exception.
    alarm(20);
    TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
    try {
      ini.WriteString("S", "Second", "1");
    } catch (const EHL7PoolOverflow&) {
      return;
    }
    throw std::runtime_error("wrote while the other user held the write lock");
  });
  // The writer's end is awaited before the holder is released. The other way round, the writer
  // could get the lock rightly and the test would fail.
  const bool writerWaited = ChildSucceeded(writer);
  (void)!write(release[1], "r", 1);
  EXPECT_TRUE(ChildSucceeded(holder));
  EXPECT_TRUE(writerWaited);
  struct stat info {};
  ASSERT_EQ(::stat((DbFile() + kSettingsWriteLockFileSuffix).c_str(), &info), 0);
  // Read and write for the owner and the group: with less, the user who did not create the lock
  // file could not open it for writing.
  EXPECT_EQ(info.st_mode & 0777, 0660u);
}

TEST_F(PooledIniFileTest, WriteAfterAWriterWasKilledHoldingTheLockGoesThrough) {
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  {
    TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
    ini.WriteString("S", "Kept", "1");
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    HoldWriteLockInChild(
        DbFile(), held[1],
        [](TDISQLite3IniFileDb& db) {
          // No EndUpdate follows, so "HalfDone" is still uncommitted when the kill comes.
          db.BeginUpdate();
          db.WriteString("S", "HalfDone", "1");
        },
        [] {
          for (;;) pause();  // until killed
        });
  const bool childHolds = WaitForByte(held[0], 10000);
  // Killed and reaped before the assertion below, which would otherwise leave the test with the
  // child still pausing.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(childHolds);

  TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
  // SIGKILL gives the child no chance to clean up, so this write succeeds only if the lock of a
  // dead process passes on within the wait.
  ini.WriteString("S", "After", "1");
  EXPECT_EQ(ini.ReadString("S", "After", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "Kept", ""), "1");
  EXPECT_FALSE(ini.ValueExists("S", "HalfDone")) << "the journal rolls the killed write back";
  // The lock taken over is given back like any other.
  TDISQLite3ThreadsafeIniFile other(DbFile(), kShortWaits);
  other.WriteString("S", "Other", "1");
  EXPECT_EQ(ini.ReadString("S", "Other", ""), "1");
}

TEST_F(PooledIniFileTest, ReleasingTheFileWaitsForAThreadStillReadingOnAConnection) {
  auto ini = std::make_unique<TDISQLite3ThreadsafeIniFile>(DbFile(), kShortWaits);
  ini->WriteString("S", "K", "v");
  // Taken while `ini` still points to the object: reset() empties the pointer before it destroys
  // the object, so the thread below goes through `pool` and `item`.
  TSemaphoreQueueWithWriteLock& pool = ini->Pool();
  TPooledItem* item = pool.LockItem();
  std::atomic<bool> returned{false};
  std::string read;
  std::thread reader([&] {
    // Gives reset() time to begin and to find the connection still lent.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    read = static_cast<TSQLiteIniPooledItem*>(item)->DB(DbFile()).ReadString("S", "K", "");
    // Set before the connection is given back. The destructor may finish as soon as UnLockItem
    // lets it, and a flag set afterwards could come too late for the check.
    returned = true;
    pool.UnLockItem(item);
  });
  ini.reset();
  EXPECT_TRUE(returned.load());
  reader.join();
  EXPECT_EQ(read, "v");
}

TEST_F(PooledIniFileTest, EleventhReaderWaitsForAFreeConnection) {
  TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
  ini.WriteString("S", "K", "v");
  std::vector<TPooledItem*> lent;
  // Lends all ten connections, so the reader below finds none free.
  for (int index = 0; index < kConnections; ++index) lent.push_back(ini.Pool().LockItem());
  std::atomic<bool> done{false};
  std::thread reader([&] {
    EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
    done = true;
  });
  // Long enough for the reader to reach the pool. The check after it shows that it is waiting,
  // neither served nor refused.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done.load());
  ini.Pool().UnLockItem(lent.back());
  reader.join();
  EXPECT_TRUE(done.load());
  // Stops one short, since the last connection was given back above. The count of ten afterwards
  // shows that the reader was served from it and no eleventh was made.
  for (std::size_t index = 0; index + 1 < lent.size(); ++index) ini.Pool().UnLockItem(lent[index]);
  EXPECT_EQ(ini.Pool().ItemCount(), kConnections);
}

TEST_F(PooledIniFileTest, PoolRefusesBorrowersAfterShutdownAndOnTimeOut) {
  // Waits of 30 ms make the refusal quick.
  TDISQLite3ThreadsafeIniFile ini(DbFile(), TSQLiteIniPoolTimeouts{30, 30});
  std::vector<TPooledItem*> lent;
  for (int index = 0; index < kConnections; ++index) lent.push_back(ini.Pool().LockItem());
  try {
    ini.ReadString("S", "K", "");
    FAIL() << "a connection was lent beyond the pool";
  } catch (const EHL7PoolOverflow& e) {
    EXPECT_EQ(std::string(e.what()),
              "The time out was reached while waiting for a semaphore resource.");
  }
  // All are given back before the shutdown, so the next refusal comes from the shutdown and not
  // from an empty pool; the exception type tells the two apart.
  for (TPooledItem* item : lent) ini.Pool().UnLockItem(item);
  ini.Pool().Shutdown();
  try {
    ini.WriteString("S", "K", "v");
    FAIL() << "the shut-down pool lent a connection";
  } catch (const EHL7PoolShutdownError& e) {
    EXPECT_EQ(std::string(e.what()), "Server shutting down! - no new connections available");
  }
}

TEST_F(PooledIniFileTest, FailedImportRollsBackAndTheConnectionWritesAgain) {
  TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
  ini.WriteString("A", "Old", "kept");

  struct TFailingSource : TMemIniFile {
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) override {
      if (section == "B") throw EReadError("source unreadable");
      return TMemIniFile::ReadString(section, ident, defaultValue);
    }
  } failing;
  // The replacement in A can be read, and then B throws. "Old" must still be "kept", so what was
  // already copied has to be undone.
  failing.WriteString("A", "Old", "replaced");
  failing.WriteString("B", "X", "1");
  EXPECT_THROW(ini.Import(failing), EReadError);
  EXPECT_EQ(ini.ReadString("A", "Old", ""), "kept");

  ini.WriteString("A", "After", "1");
  // A connection of its own sees committed data alone. Had the failed import left its transaction
  // open, "After" would be missing here.
  TDISQLite3IniFile direct(DbFile());
  EXPECT_EQ(direct.ReadString("A", "After", ""), "1");
  EXPECT_FALSE(direct.DB().Database().InTransaction());

  TMemIniFile empty;
  // An import with nothing in it must end its transaction like any other, or the import that
  // follows would meet it.
  ini.Import(empty);
  TMemIniFile replacing;
  replacing.WriteString("A", "Old", "new");
  // An import adds and replaces but does not clear: "After" is not in the source and stays.
  ini.Import(replacing);
  TStringList values;
  ini.ReadSectionValues("A", values);
  values.Sort();
  EXPECT_EQ(values.CommaText(), "After=1,Old=new");
}

// ---------------------------------------------------------------------------------------------
// Transactions over many writes

// The three keys of one "page" as one text: "a/b/c", or "-" for a key that is not there.
std::string PageValues(TDISQLite3ThreadsafeIniFile& ini) {
  // Three equal parts mean a whole page, as in "old/old/old"; a page that was never written gives
  // "-/-/-".
  std::string values;
  for (const char* key : {"Host", "Port", "Use"})
    values += (values.empty() ? "" : "/") + ini.ReadString("PAGE", key, "-");
  return values;
}

void WritePage(TDISQLite3ThreadsafeIniFile& ini, const std::string& value) {
  // Stands outside the try, so a transaction that could not begin is not ended either.
  ini.BeginTransaction();
  try {
    for (const char* key : {"Host", "Port", "Use"}) ini.WriteString("PAGE", key, value);
  } catch (...) {
    // Drops the writes made so far and then passes the error on, so the caller learns that the
    // page was not saved.
    ini.EndTransaction(false);
    throw;
  }
  // Also outside the try: if the commit itself throws, the handler does not end the transaction a
  // second time.
  ini.EndTransaction(true);
}

TEST_F(PooledIniFileTest, ATransactionsWritesAreSeenByItsThreadOnlyUntilCommitted) {
  TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
  TDISQLite3ThreadsafeIniFile other(DbFile(), kShortWaits);
  WritePage(ini, "old");
  EXPECT_EQ(PageValues(other), "old/old/old");
  ini.BeginTransaction();
  ini.WriteString("PAGE", "Host", "new");
  ini.BeginTransaction();  // nested: only the outer end decides
  ini.WriteString("PAGE", "Port", "new");
  // True from the inner end commits nothing yet: `other` goes on reading the old page until the
  // outer end.
  ini.EndTransaction(true);
  EXPECT_EQ(PageValues(ini), "new/new/old") << "its own thread reads its changes";
  // The async policy forces a thread of its own. With the default policy the read might run inside
  // get(), on this thread, and see the uncommitted page.
  EXPECT_EQ(std::async(std::launch::async, [&] { return PageValues(ini); }).get(), "old/old/old")
      << "another thread of the same object does not";
  EXPECT_EQ(PageValues(other), "old/old/old");
  ini.WriteString("PAGE", "Use", "new");
  ini.EndTransaction(true);
  EXPECT_EQ(PageValues(other), "new/new/new");
  EXPECT_EQ(PageValues(ini), "new/new/new");

  ini.BeginTransaction();
  ini.WriteString("PAGE", "Host", "dropped");
  // False drops the writes since the outer begin, both for the thread that made them and for the
  // others.
  ini.EndTransaction(false);
  EXPECT_EQ(PageValues(ini), "new/new/new");
  EXPECT_EQ(PageValues(other), "new/new/new");
  // The lock is free again for another object's write.
  other.WriteString("PAGE", "Host", "other");
  EXPECT_EQ(PageValues(ini), "other/new/new");
}

// Whichever SQLite call of a page's save fails, the page is afterwards wholly old or wholly new.
TEST_F(PooledIniFileTest, APageWrittenInOneTransactionIsWhollyOldOrNewWhateverIOCallFails) {
  // Put in before the first settings object of this test is made and taken out after the last one
  // is gone.
  InstallSQLiteIoFaults();
  {
    TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
    WritePage(ini, "old");
  }
  // A new value for each save, so that keys left from an earlier save can be told from new ones.
  int generation = 0;
  const int faults = ForEachIoFault(
      [&] {
        TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
        WritePage(ini, "v" + std::to_string(++generation));
      },
      [&](int) {
        // A new object reads the page, so the check sees what is in the file and not the state of
        // the object whose save failed.
        TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
        const std::string values = PageValues(ini);
        // The first key's value is taken as the measure for all three: "v4/v4/v3" gives "v4", is
        // compared with "v4/v4/v4" and fails.
        const std::string part = values.substr(0, values.find('/'));
        EXPECT_EQ(values, part + "/" + part + "/" + part) << "half a page";
      });
  UninstallSQLiteIoFaults();
  // Without a single fault the loop would have proved nothing.
  EXPECT_GT(faults, 0);
}

// A writer killed at any moment of a page's save leaves the page wholly old or wholly new.
TEST_F(PooledIniFileTest, AWriterKilledDuringAPagesSaveLeavesNoHalfPage) {
  {
    TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
    WritePage(ini, "g0");
  }
  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(20);
      TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
      // Saves page after page without end, so the kill nearly always meets a busy writer. The
      // alarm above ends the child if the parent cannot.
      for (int generation = 1;; ++generation) WritePage(ini, "g" + std::to_string(generation));
    }
    // The product is taken modulo 15000 before 2000 is added, which spreads the kills over 2000 to
    // 16999 microseconds: round 0 waits 2000, round 1 waits 3531 and round 10 waits 2310.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + round * 1531 % 15000));
    kill(child, SIGKILL);
    // The dead child is reaped before the file is opened again, so its locks are gone and the new
    // object finds just what the kill left on disk.
    waitpid(child, nullptr, 0);
    TDISQLite3ThreadsafeIniFile ini(DbFile(), kShortWaits);
    const std::string values = PageValues(ini);
    const std::string part = values.substr(0, values.find('/'));
    ASSERT_EQ(values, part + "/" + part + "/" + part) << "round " << round;
  }
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// Read in binary so that comparisons hold byte for byte. A file that cannot be opened gives an
// empty string.
std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class DamagedSettingsFileTest : public PooledIniFileTest {
 protected:
  void SetUp() override {
    PooledIniFileTest::SetUp();
    // The hook writes into this fixture, so TearDown takes it out before the fixture is gone. The
    // lock covers notices raised on other threads.
    SetStoreNoticeHook(
        [this](const std::string&, const std::string& title, const std::string& text) {
          std::lock_guard<std::mutex> guard(FLock);
          FNotices.push_back(title + ": " + text);
        });
  }
  void TearDown() override {
    SetStoreNoticeHook(nullptr);
    ForgetStoreNotices();
    PooledIniFileTest::TearDown();
  }
  std::vector<std::string> Notices() {
    std::lock_guard<std::mutex> guard(FLock);
    return FNotices;
  }
  // The copies kept beside the settings file.
  std::vector<std::string> KeptCopies() {
    // The folder is listed in no fixed order, so the result suits tests that expect one copy at
    // most.
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(FRoot))
      if (IsSetAsideNameOf(entry.path().filename().string(), "pooled.db3"))
        kept.push_back(FileBytes(entry.path().string()));
    return kept;
  }
  // Empties the folder and the notices between variants; otherwise the copies and messages of one
  // would be counted for the next. Called while no store is open.
  void Clean() {
    for (const auto& entry : std::filesystem::directory_iterator(FRoot))
      std::filesystem::remove_all(entry.path());
    std::lock_guard<std::mutex> guard(FLock);
    FNotices.clear();
  }

  std::mutex FLock;
  std::vector<std::string> FNotices;
};

// A file that is no settings database no longer fails every read and write: it is kept beside
// byte for byte, the person is told which file and that the program runs on defaults, and the
// store goes on from an empty file.
TEST_F(DamagedSettingsFileTest, AFileThatIsNoDatabaseIsSetAsideAndTheProgramRunsOnDefaults) {
  // The length 16 is given because the header ends in a zero byte, where a plain C string would
  // stop. With 4080 bytes of filler it makes 4096: the right signature with nonsense behind it.
  const std::string damaged = std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a');
  {
    std::ofstream file(DbFile(), std::ios::binary);
    file << damaged;
  }
  {
    TDISQLite3ThreadsafeIniFile store(DbFile(), kShortWaits);
    EXPECT_EQ(store.ReadString("GENERAL", "Name", "default"), "default");
    store.WriteString("GENERAL", "Name", "set again");
  }
  EXPECT_EQ(KeptCopies(), std::vector<std::string>{damaged});
  const std::vector<std::string> notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  // rfind with position 0 asks whether the notice starts with this text. It breaks off at the
  // bracket, leaving the reason after it unchecked.
  EXPECT_EQ(notices[0].rfind(std::string(kSettingsSetAsideTitle) + ": The settings file " +
                                 DbFile() + " could not be read whole (",
                             0),
            0u)
      << notices[0];
  EXPECT_NE(notices[0].find("the program runs on default settings"), std::string::npos);
  // Opened a second time, the replacement file keeps what was set and raises no further notice.
  TDISQLite3ThreadsafeIniFile again(DbFile(), kShortWaits);
  EXPECT_EQ(again.ReadString("GENERAL", "Name", "default"), "set again");
  EXPECT_EQ(Notices().size(), 1u) << "a sound file is taken as it stands";
}

// Found by the whole sweep: a header that SQLite opens but will not write to (a write version
// past 2) or read (a schema format past 4) made every write, or every statement, fail.
TEST_F(DamagedSettingsFileTest, AHeaderThatStopsWritesOrReadsIsSetAside) {
  {
    TDISQLite3ThreadsafeIniFile writer(DbFile(), kShortWaits);
    writer.WriteString("SECTION", "Key", "value");
  }
  const std::string valid = FileBytes(DbFile());
  // Bytes 18 and 19 hold the write and read versions, 44 to 47 the schema format with its high
  // byte first. Turned over, the high byte goes from 0 to 255, which puts the number far past 4.
  for (const std::size_t offset :
       {std::size_t{18}, std::size_t{19}, std::size_t{44}, std::size_t{47}}) {
    SCOPED_TRACE(offset);
    Clean();
    std::string damaged = valid;
    damaged[offset] = static_cast<char>(~damaged[offset]);
    {
      std::ofstream file(DbFile(), std::ios::binary);
      file << damaged;
    }
    TDISQLite3ThreadsafeIniFile store(DbFile(), kShortWaits);
    EXPECT_EQ(store.ReadString("SECTION", "Key", "default"), "default");
    // The write is tried as well as the read, since a bad write version alone still lets a file be
    // read.
    EXPECT_NO_THROW(store.WriteString("SECTION", "Key", "again"));
    EXPECT_EQ(KeptCopies(), std::vector<std::string>{damaged});
    EXPECT_EQ(Notices().size(), 1u);
  }
}

// A fixed sample of the byte sweep of a small settings file (every seventeenth cut, every
// seventeenth byte turned over; the whole sweep is some 49,000 variants): whatever the damage,
// opening, reading, one write and a second opening end without an exception and the written
// value reads back; a file that is not set aside gives every value whose bytes the damage left
// alone.
TEST_F(DamagedSettingsFileTest, EveryDamageOfASettingsFileEndsNormallyAndKeepsWhatItCannotRead) {
  // Long texts that differ from each other, so that each can be found again in the raw bytes of
  // the file.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Alpha", "first-value-AAAAAAAA"},
      {"Beta", "second-value-BBBBBBBB"},
      {"Gamma", "third-value-CCCCCCCC"}};
  {
    TDISQLite3ThreadsafeIniFile writer(DbFile(), kShortWaits);
    for (const auto& [key, value] : values) writer.WriteString("SECTION", key, value);
  }
  const std::string valid = FileBytes(DbFile());
  // More than 4096 bytes, so the sample also reaches data behind the first 4096 and not the header
  // alone.
  ASSERT_GT(valid.size(), 4096u);
  std::vector<TByteVariant> variants;
  // Starts with length 0, the empty file, then 17, 34 and so on.
  for (std::size_t length = 0; length < valid.size(); length += 17)
    variants.push_back({"cut at " + std::to_string(length), valid.substr(0, length)});
  for (std::size_t position = 5; position < valid.size(); position += 17) {
    std::string bytes = valid;
    // Turning over all eight bits changes the byte whatever it was, so no variant equals the sound
    // file.
    bytes[position] = static_cast<char>(~bytes[position]);
    variants.push_back({"byte " + std::to_string(position) + " turned over", bytes});
  }
  int keptAside = 0;
  for (const TByteVariant& variant : variants) {
    SCOPED_TRACE(variant.Name);
    Clean();
    {
      std::ofstream file(DbFile(), std::ios::binary);
      file << variant.Bytes;
    }
    std::map<std::string, std::string> read;
    try {
      {
        TDISQLite3ThreadsafeIniFile store(DbFile(), kShortWaits);
        for (const auto& [key, value] : values) read[key] = store.ReadString("SECTION", key, "");
        store.WriteString("ADDED", "Key", "added");
      }
      TDISQLite3ThreadsafeIniFile again(DbFile(), kShortWaits);
      EXPECT_EQ(again.ReadString("ADDED", "Key", ""), "added");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      // The failure is already recorded; the values read so far would just add misleading ones.
      continue;
    }
    const std::vector<std::string> kept = KeptCopies();
    if (!kept.empty()) {
      ++keptAside;
      EXPECT_EQ(kept.front(), variant.Bytes) << "kept byte for byte";
      // Once a file is set aside the store starts empty, so its old values are not expected back.
      continue;
    }
    for (const auto& [key, value] : values) {
      const std::size_t at = valid.find(value);
      ASSERT_NE(at, std::string::npos);
      // The size is tested first because compare throws when its start lies past the end, as it
      // can in a file cut short.
      const bool whole = variant.Bytes.size() >= at + value.size() &&
                         variant.Bytes.compare(at, value.size(), value) == 0;
      // Values are demanded from files of full length alone. A cut file may still hold a value's
      // bytes and yet have lost what is needed to find them.
      if (whole && variant.Bytes.size() == valid.size()) {
        EXPECT_EQ(read[key], value) << key;
      }
    }
  }
  // Makes sure that the sample holds some damage that sets a file aside, so the byte-for-byte
  // check above did run.
  EXPECT_GT(keptAside, 0);
}

}  // namespace
}  // namespace halyard
