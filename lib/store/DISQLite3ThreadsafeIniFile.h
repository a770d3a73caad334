// The pooled, thread-safe settings file: reads run on a pool of up to ten SQLite connections,
// and every change is serialised across processes by a named write lock and committed in its own
// immediate transaction before the call returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "collections/ebPoolMan.h"
#include "store/DISQLite3IniFile.h"
#include "store/SettingsValueCache.h"
#include "store/ebIniFiles.h"

namespace halyard {

inline constexpr int kSettingsPoolSize = 10;
inline constexpr const char* kSettingsWriteLockPrefix = "QD_MUTEX_";
// The write lock's file, beside the database, shared by every user of the installation.
inline constexpr const char* kSettingsWriteLockFileSuffix = ".writelock";
// A settings file SQLite finds damaged (not a database, or one whose check fails) is set aside
// beside itself with its journal when the file is first opened, and the person told which file
// and that the program runs on defaults: the file, why, and the name it is kept under.
inline constexpr const char* kSettingsSetAsideTitle = "Settings set aside";
inline constexpr const char* kSettingsSetAsideText =
    "The settings file %s could not be read whole (%s). It is kept as %s, and the program runs on "
    "default settings until they are set again.";
inline constexpr const char* kSettingsSetAsideLocation = "TDISQLite3ThreadsafeIniFile";

// How long a pooled settings file waits for a free connection and for the write lock, and, when
// it goes, for connections still lent to come back.
struct TSQLiteIniPoolTimeouts {
  std::uint32_t ConnectionWaitMs = 360000;
  std::uint32_t WriteLockWaitMs = 5000;
  std::uint32_t ShutdownWaitMs = 10000;
};

// The waits new pooled settings files take; tests shorten them.
TSQLiteIniPoolTimeouts DefaultSQLiteIniPoolTimeouts();
void SetDefaultSQLiteIniPoolTimeouts(const TSQLiteIniPoolTimeouts& timeouts);

// One item of the pool: a connection to the settings file, opened on its first use and closed
// with the item. The thread that holds the item is the only one using the connection.
class TSQLiteIniPooledItem : public TPooledItem {
 public:
  // Settings connections are lent for every read, many thousand times a second; a call stack
  // per loan would cost more than the read itself, so these items record none (their state
  // report still names the threads and times of the last lock and unlock).
  explicit TSQLiteIniPooledItem(std::int32_t position) : TPooledItem(position, 0) {}
  TDISQLite3IniFileDb& DB(const std::string& fileName);

 private:
  std::unique_ptr<TDISQLite3IniFileDb> FDB;
};

// An ini file over one settings database that any number of threads, and several processes, use
// at once. ReadString and ReadInteger (and the typed reads built on them) are answered from the
// value cache while no commit has happened since the value was read; otherwise a read borrows a
// connection; a write takes the write lock, borrows a connection and
// runs in one immediate transaction that is committed (or, on a failure, rolled back) before the
// call returns, so UpdateFile has nothing to do.
class TDISQLite3ThreadsafeIniFile : public TebCustomIniFile {
 public:
  // An empty file name fails the assertion "Assertion failure". No connection is opened yet.
  explicit TDISQLite3ThreadsafeIniFile(const std::string& fileName);
  TDISQLite3ThreadsafeIniFile(const std::string& fileName, const TSQLiteIniPoolTimeouts& timeouts);
  ~TDISQLite3ThreadsafeIniFile() override;

  // "QD_MUTEX_" and the path without the characters file names may not hold.
  static std::string WriteLockNameFor(const std::string& fileName);

  bool SectionExists(const std::string& section) override;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void ReadSection(const std::string& section, TStringList& strings) override;
  void ReadSections(TStringList& strings) override;
  void ReadSectionValues(const std::string& section, TStringList& strings) override;
  bool ValueExists(const std::string& section, const std::string& ident) override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
  void EraseSection(const std::string& section) override;
  void UpdateFile() override {}
  void Clear();
  // Copies every section and key of `source` in one transaction: all of it or, on a failure,
  // nothing.
  void Import(TCustomIniFile& source);

  // One transaction over many calls of this thread: the write lock and one connection are held
  // until the matching End, this thread's reads and writes go through that connection, and the
  // writes are committed together (`commit`) or all rolled back; other threads see none of them
  // before the commit, and their writes wait for it. Pairs nest; only the outermost End decides.
  // A write that fails inside rolls the whole transaction back, and the writes after it and a
  // committing End raise. End never raises when rolling back.
  void BeginTransaction();
  void EndTransaction(bool commit);

  // Lends TSQLiteIniPooledItem items, up to kSettingsPoolSize; a borrower waits for a free one.
  // Writers first take the named write lock, which every pool of the same file shares in this
  // process and in the user's other processes.
  TSemaphoreQueueWithWriteLock& Pool() { return *FPool; }

 private:
  template <class Action>
  auto Read(Action&& action);
  // The cache entry of section/key, read through SQLite on a miss: `integer` asks for SQLite's
  // integer conversion of the value, otherwise its text.
  TSettingsValueCache::TEntry CachedValue(const std::string& section, const std::string& ident,
                                          bool integer);
  template <class Action>
  void Write(Action&& action);

  // The connection of this thread's transaction, or null.
  TDISQLite3IniFileDb* TransactionDB();

  std::unique_ptr<TSemaphoreQueueWithWriteLock> FPool;
  std::string FFilename;
  TSettingsValueCache FCache;
  // The transaction: its owner, its pooled item and connection, its nesting, and whether a write
  // in it failed (only its owner touches the last four).
  std::atomic<std::thread::id> FTransactionOwner{};
  TPooledItem* FTransactionItem = nullptr;
  TDISQLite3IniFileDb* FTransactionDB = nullptr;
  int FTransactionDepth = 0;
  bool FTransactionFailed = false;
};

}  // namespace halyard
