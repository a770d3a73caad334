// The pooled, thread-safe settings file.
#include "store/DISQLite3ThreadsafeIniFile.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/Exception.h"
#include "core/StoreNotices.h"
#include "core/SysUtils.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kSettingsTransactionRolledBack =
    "The settings were not saved: a change of the same save failed";

std::mutex& DefaultTimeoutsLock() {
  static std::mutex lock;
  return lock;
}

TSQLiteIniPoolTimeouts& DefaultTimeouts() {
  static TSQLiteIniPoolTimeouts timeouts;
  return timeouts;
}

}  // namespace

TSQLiteIniPoolTimeouts DefaultSQLiteIniPoolTimeouts() {
  std::lock_guard<std::mutex> guard(DefaultTimeoutsLock());
  return DefaultTimeouts();
}

void SetDefaultSQLiteIniPoolTimeouts(const TSQLiteIniPoolTimeouts& timeouts) {
  std::lock_guard<std::mutex> guard(DefaultTimeoutsLock());
  DefaultTimeouts() = timeouts;
}

TDISQLite3IniFileDb& TSQLiteIniPooledItem::DB(const std::string& fileName) {
  if (!FDB) FDB = std::make_unique<TDISQLite3IniFileDb>(fileName);
  return *FDB;
}

// ---------------------------------------------------------------------------------------------

TDISQLite3ThreadsafeIniFile::TDISQLite3ThreadsafeIniFile(const std::string& fileName)
    : TDISQLite3ThreadsafeIniFile(fileName, DefaultSQLiteIniPoolTimeouts()) {}

namespace {

// Sets aside a damaged settings file and its journal (a journal left beside a new, empty file
// would be played into it) and tells the person once which file it was.
void SetAsideDamagedSettingsFile(const std::string& fileName) {
  const std::string problem = DamagedSettingsFile(fileName);
  if (problem.empty()) return;
  std::string kept;
  try {
    kept = SetAsideFile(fileName);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
      if (FileExists(fileName + suffix)) SetAsideFile(fileName + suffix);
  } catch (const Exception& e) {
    // Left in place: every use of the store then reports what SQLite finds.
    TellStoreTrouble(fileName, "not set aside", kSettingsSetAsideTitle,
                     Format(kNotSetAsideText, {fileName, problem, e.Message()}),
                     kSettingsSetAsideLocation);
    return;
  }
  TellStoreEvent(fileName, kSettingsSetAsideTitle,
                 Format(kSettingsSetAsideText, {fileName, problem, kept}),
                 kSettingsSetAsideLocation);
}

}  // namespace

TDISQLite3ThreadsafeIniFile::TDISQLite3ThreadsafeIniFile(const std::string& fileName,
                                                         const TSQLiteIniPoolTimeouts& timeouts)
    : TebCustomIniFile(fileName), FFilename(fileName), FCache(fileName) {
  HALYARD_ASSERT(!fileName.empty(), "Assertion failure");
  // A damaged file would fail every read and write of the settings: it is kept beside, and the
  // store starts empty, on defaults.
  SetAsideDamagedSettingsFile(fileName);
  FPool = std::make_unique<TSemaphoreQueueWithWriteLock>(
      PooledItemClass<TSQLiteIniPooledItem>(), kSettingsPoolSize,
      static_cast<std::int32_t>(timeouts.ConnectionWaitMs), WriteLockNameFor(fileName),
      fileName + kSettingsWriteLockFileSuffix);
  FPool->SetWriteLockTimeout(timeouts.WriteLockWaitMs);
  FPool->SetShutdownTimeout(std::chrono::milliseconds(timeouts.ShutdownWaitMs));
}

TDISQLite3ThreadsafeIniFile::~TDISQLite3ThreadsafeIniFile() {
  // A connection still lent to a reader or writer that does not give it back in time is left to
  // it, pool and all: freeing it under its user would crash the program.
  if (!FPool->CloseAndWait()) static_cast<void>(FPool.release());
}

std::string TDISQLite3ThreadsafeIniFile::WriteLockNameFor(const std::string& fileName) {
  return kSettingsWriteLockPrefix + RemoveInvalidFileNameChars(fileName);
}

TDISQLite3IniFileDb* TDISQLite3ThreadsafeIniFile::TransactionDB() {
  return FTransactionOwner.load(std::memory_order_acquire) == std::this_thread::get_id()
             ? FTransactionDB
             : nullptr;
}

template <class Action>
auto TDISQLite3ThreadsafeIniFile::Read(Action&& action) {
  // The transaction's own writes are seen by its thread only through its connection.
  if (TDISQLite3IniFileDb* db = TransactionDB()) return action(*db);
  TPooledItem* item = FPool->LockItem();
  try {
    auto result = action(static_cast<TSQLiteIniPooledItem*>(item)->DB(FFilename));
    FPool->UnLockItem(item);
    return result;
  } catch (...) {
    FPool->UnLockItem(item);
    throw;
  }
}

template <class Action>
void TDISQLite3ThreadsafeIniFile::Write(Action&& action) {
  FCache.Clear();
  if (TDISQLite3IniFileDb* db = TransactionDB()) {
    if (FTransactionFailed) throw EDISQLite3IniFileDb(SQLITE_ABORT, kSettingsTransactionRolledBack);
    try {
      action(*db);
    } catch (...) {
      db->Rollback();
      FTransactionFailed = true;
      throw;
    }
    return;
  }
  TPooledItem* item = FPool->WriteLockItem();
  try {
    TDISQLite3IniFileDb& db = static_cast<TSQLiteIniPooledItem*>(item)->DB(FFilename);
    db.BeginUpdate();
    try {
      action(db);
      db.EndUpdate();
    } catch (...) {
      db.Rollback();
      throw;
    }
  } catch (...) {
    FPool->UnLockWriteItem(item);
    throw;
  }
  FPool->UnLockWriteItem(item);
}

bool TDISQLite3ThreadsafeIniFile::SectionExists(const std::string& section) {
  return Read([&](TDISQLite3IniFileDb& db) { return db.SectionExists(section); });
}

TSettingsValueCache::TEntry TDISQLite3ThreadsafeIniFile::CachedValue(const std::string& section,
                                                                     const std::string& ident,
                                                                     bool integer) {
  // Inside its transaction a thread sees changes no commit has stamped yet: no cache then.
  std::optional<std::uint32_t> current;
  if (!TransactionDB()) current = FCache.Stamp();
  const bool stamped = current.has_value();
  const std::uint32_t stamp = current.value_or(0);
  if (stamped) {
    TSettingsValueCache::TEntry cached;
    if (FCache.Find(stamp, section, ident, integer, cached)) return cached;
  }
  // One statement tells an absent key from a stored one: no stored value holds the sentinel's
  // control characters, and an integer read that gives its default is asked once more with
  // another default.
  static const std::string kAbsent("\x01\x02" "absent" "\x03");
  TSettingsValueCache::TEntry entry = Read([&](TDISQLite3IniFileDb& db) {
    TSettingsValueCache::TEntry read;
    if (integer) {
      const int value = db.ReadInteger(section, ident, INT32_MIN);
      read.Present = value != INT32_MIN || db.ReadInteger(section, ident, INT32_MAX) == INT32_MIN;
      if (read.Present) read.Integer = value;
    } else {
      std::string text = db.ReadString(section, ident, kAbsent);
      read.Present = text != kAbsent;
      if (read.Present) read.Text = std::move(text);
    }
    return read;
  });
  // Kept only when no commit came between the two stamps, so it is the value of that stamp.
  if (stamped && FCache.Stamp() == stamp) FCache.Keep(stamp, section, ident, entry);
  return entry;
}

std::string TDISQLite3ThreadsafeIniFile::ReadString(const std::string& section,
                                                    const std::string& ident,
                                                    const std::string& defaultValue) {
  if (!SettingsValueCacheEnabled())
    return Read(
        [&](TDISQLite3IniFileDb& db) { return db.ReadString(section, ident, defaultValue); });
  TSettingsValueCache::TEntry entry = CachedValue(section, ident, false);
  return entry.Present ? std::move(*entry.Text) : defaultValue;
}

int TDISQLite3ThreadsafeIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                             int defaultValue) {
  if (!SettingsValueCacheEnabled())
    return Read(
        [&](TDISQLite3IniFileDb& db) { return db.ReadInteger(section, ident, defaultValue); });
  TSettingsValueCache::TEntry entry = CachedValue(section, ident, true);
  return entry.Present ? *entry.Integer : defaultValue;
}

void TDISQLite3ThreadsafeIniFile::ReadSection(const std::string& section, TStringList& strings) {
  Read([&](TDISQLite3IniFileDb& db) {
    db.ReadSection(section, strings);
    return true;
  });
}

void TDISQLite3ThreadsafeIniFile::ReadSections(TStringList& strings) {
  Read([&](TDISQLite3IniFileDb& db) {
    db.ReadSections(strings);
    return true;
  });
}

void TDISQLite3ThreadsafeIniFile::ReadSectionValues(const std::string& section,
                                                    TStringList& strings) {
  Read([&](TDISQLite3IniFileDb& db) {
    db.ReadSectionValues(section, strings);
    return true;
  });
}

bool TDISQLite3ThreadsafeIniFile::ValueExists(const std::string& section,
                                              const std::string& ident) {
  // Shared stores ask every member whether it holds a key before each read: the cache answers
  // that too, from the same entry a text read keeps.
  if (SettingsValueCacheEnabled()) return CachedValue(section, ident, false).Present;
  return Read([&](TDISQLite3IniFileDb& db) { return db.KeyExists(section, ident); });
}

void TDISQLite3ThreadsafeIniFile::WriteString(const std::string& section, const std::string& ident,
                                              const std::string& value) {
  Write([&](TDISQLite3IniFileDb& db) { db.WriteString(section, ident, value); });
}

void TDISQLite3ThreadsafeIniFile::WriteInteger(const std::string& section, const std::string& ident,
                                               int value) {
  Write([&](TDISQLite3IniFileDb& db) { db.WriteInteger(section, ident, value); });
}

void TDISQLite3ThreadsafeIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  Write([&](TDISQLite3IniFileDb& db) { db.DeleteKey(section, ident); });
}

void TDISQLite3ThreadsafeIniFile::EraseSection(const std::string& section) {
  Write([&](TDISQLite3IniFileDb& db) { db.EraseSection(section); });
}

void TDISQLite3ThreadsafeIniFile::Clear() {
  Write([](TDISQLite3IniFileDb& db) { db.Clear(); });
}

void TDISQLite3ThreadsafeIniFile::Import(TCustomIniFile& source) {
  Write([&](TDISQLite3IniFileDb& db) { db.ImportFrom(source); });
}

void TDISQLite3ThreadsafeIniFile::BeginTransaction() {
  if (TransactionDB()) {
    ++FTransactionDepth;
    return;
  }
  TPooledItem* item = FPool->WriteLockItem();
  try {
    TDISQLite3IniFileDb& db = static_cast<TSQLiteIniPooledItem*>(item)->DB(FFilename);
    db.BeginUpdate();
    FTransactionItem = item;
    FTransactionDB = &db;
    FTransactionDepth = 1;
    FTransactionFailed = false;
  } catch (...) {
    FPool->UnLockWriteItem(item);
    throw;
  }
  FTransactionOwner.store(std::this_thread::get_id(), std::memory_order_release);
}

void TDISQLite3ThreadsafeIniFile::EndTransaction(bool commit) {
  TDISQLite3IniFileDb* db = TransactionDB();
  if (!db) return;
  if (!commit) FTransactionFailed = true;
  if (--FTransactionDepth > 0) return;
  FTransactionOwner.store(std::thread::id(), std::memory_order_release);
  TPooledItem* item = FTransactionItem;
  FTransactionItem = nullptr;
  FTransactionDB = nullptr;
  FCache.Clear();
  const bool failed = FTransactionFailed;
  try {
    if (failed)
      db->Rollback();
    else
      db->EndUpdate();
  } catch (...) {
    db->Rollback();
    FPool->UnLockWriteItem(item);
    throw;
  }
  FPool->UnLockWriteItem(item);
  if (failed && commit) throw EDISQLite3IniFileDb(SQLITE_ABORT, kSettingsTransactionRolledBack);
}

}  // namespace halyard
