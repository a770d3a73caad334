// The pooled, thread-safe settings file: reads run on a pool of up to ten SQLite connections,
// and every change is serialised across processes by a named write lock and committed in its own
// immediate transaction before the call returns.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/DISQLite3IniFile.h"
#include "store/ebIniFiles.h"

namespace halyard {

class TNamedMutex;

inline constexpr int kSettingsPoolSize = 10;
inline constexpr const char* kSettingsWriteLockPrefix = "QD_MUTEX_";

// How long a pooled settings file waits for a free connection and for the write lock.
struct TSQLiteIniPoolTimeouts {
  std::uint32_t ConnectionWaitMs = 360000;
  std::uint32_t WriteLockWaitMs = 5000;
};

// The waits new pooled settings files take; tests shorten them.
TSQLiteIniPoolTimeouts DefaultSQLiteIniPoolTimeouts();
void SetDefaultSQLiteIniPoolTimeouts(const TSQLiteIniPoolTimeouts& timeouts);

// One item of the pool: a connection to the settings file, opened on its first use and closed
// with the item. The thread that holds the item is the only one using the connection.
class TSQLiteIniPooledItem {
 public:
  explicit TSQLiteIniPooledItem(int position) : FPosition(position) {}
  TDISQLite3IniFileDb& DB(const std::string& fileName);
  int Position() const { return FPosition; }

 private:
  int FPosition;
  std::unique_ptr<TDISQLite3IniFileDb> FDB;
};

// Lends up to `poolSize` items, one thread per item; a borrower waits for a free one. Writers
// first take the named write lock, which every pool of the same name shares in this process and
// in the user's other processes.
class TSQLiteIniPool {
 public:
  TSQLiteIniPool(int poolSize, const std::string& writeLockName,
                 const TSQLiteIniPoolTimeouts& timeouts);
  ~TSQLiteIniPool();
  TSQLiteIniPool(const TSQLiteIniPool&) = delete;
  TSQLiteIniPool& operator=(const TSQLiteIniPool&) = delete;

  // Raises EHL7PoolShutdownError "Server shutting down! - no new connections available" after
  // Shutdown, and EHL7PoolOverflow "The time out was reached while waiting for a semaphore
  // resource." when no item comes free in time.
  TSQLiteIniPooledItem& LockItem();
  void UnLockItem(TSQLiteIniPooledItem& item);
  // Takes the write lock, then an item. Raises EHL7PoolOverflow "Unable to get write lock" when
  // the lock stays held by another writer for the whole wait, and EHL7PoolError "Could not
  // acquire write lock: <name>; Error: <text>" when the wait ends otherwise. Hand the item back
  // with UnLockWriteItem on the same thread.
  TSQLiteIniPooledItem& WriteLockItem();
  void UnLockWriteItem(TSQLiteIniPooledItem& item);
  // Refuses further borrowing and wakes the waiting borrowers, who then fail.
  void Shutdown();

  const std::string& WriteLockName() const { return FWriteLockName; }
  int LockedCount();
  // Items made so far (each with its connection once used).
  int ItemCount();

 private:
  std::mutex FLock;
  std::condition_variable FItemFreed;
  std::vector<std::unique_ptr<TSQLiteIniPooledItem>> FItems;
  std::vector<TSQLiteIniPooledItem*> FIdle;  // most recently returned last
  int FPoolSize;
  int FLocked = 0;
  bool FShutdown = false;
  TSQLiteIniPoolTimeouts FTimeouts;
  std::string FWriteLockName;
  std::unique_ptr<TNamedMutex> FWriteLock;
};

// An ini file over one settings database that any number of threads, and several processes, use
// at once. A read borrows a connection; a write takes the write lock, borrows a connection and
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

  TSQLiteIniPool& Pool() { return *FPool; }

 private:
  template <class Action>
  auto Read(Action&& action);
  template <class Action>
  void Write(Action&& action);

  std::unique_ptr<TSQLiteIniPool> FPool;
  std::string FFilename;
};

}  // namespace halyard
