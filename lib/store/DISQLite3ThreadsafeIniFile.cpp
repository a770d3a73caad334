// The pooled, thread-safe settings file.
#include "store/DISQLite3ThreadsafeIniFile.h"

#include <chrono>

#include "core/SysUtils.h"
#include "core/ebSyncObjs.h"
#include "platform/NamedMutex.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kShutdownMessage = "Server shutting down! - no new connections available";
constexpr const char* kItemTimeoutMessage =
    "The time out was reached while waiting for a semaphore resource.";
constexpr const char* kWriteLockTimeoutMessage = "Unable to get write lock";
constexpr const char* kWriteLockFailedFormat = "Could not acquire write lock: %s; Error: %s";
constexpr const char* kAbandonedText =
    "The mutex was abandoned: its previous holder ended without releasing it.";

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

TSQLiteIniPool::TSQLiteIniPool(int poolSize, const std::string& writeLockName,
                               const TSQLiteIniPoolTimeouts& timeouts)
    : FPoolSize(poolSize),
      FTimeouts(timeouts),
      FWriteLockName(writeLockName),
      FWriteLock(std::make_unique<TNamedMutex>(writeLockName)) {}

TSQLiteIniPool::~TSQLiteIniPool() {
  Shutdown();
}

TSQLiteIniPooledItem& TSQLiteIniPool::LockItem() {
  std::unique_lock<std::mutex> guard(FLock);
  if (FShutdown) throw EHL7PoolShutdownError(kShutdownMessage);
  auto available = [this] {
    return FShutdown || !FIdle.empty() || static_cast<int>(FItems.size()) < FPoolSize;
  };
  if (!FItemFreed.wait_for(guard, std::chrono::milliseconds(FTimeouts.ConnectionWaitMs), available))
    throw EHL7PoolOverflow(kItemTimeoutMessage);
  if (FShutdown) throw EHL7PoolShutdownError(kShutdownMessage);
  TSQLiteIniPooledItem* item;
  if (!FIdle.empty()) {
    item = FIdle.back();
    FIdle.pop_back();
  } else {
    FItems.push_back(std::make_unique<TSQLiteIniPooledItem>(static_cast<int>(FItems.size())));
    item = FItems.back().get();
  }
  ++FLocked;
  return *item;
}

void TSQLiteIniPool::UnLockItem(TSQLiteIniPooledItem& item) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FIdle.push_back(&item);
    --FLocked;
  }
  FItemFreed.notify_one();
}

TSQLiteIniPooledItem& TSQLiteIniPool::WriteLockItem() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (FShutdown) throw EHL7PoolShutdownError(kShutdownMessage);
  }
  const THandle& mutex = FWriteLock->Handle();
  std::uint32_t waited = WaitForSingleObject(mutex, FTimeouts.WriteLockWaitMs);
  if (waited == WAIT_TIMEOUT) throw EHL7PoolOverflow(kWriteLockTimeoutMessage);
  if (waited != WAIT_OBJECT_0) {
    std::string reason = SysErrorMessage(ERROR_INVALID_HANDLE);
    if (waited == WAIT_ABANDONED_0) {
      // The wait made this thread the owner. Give the lock back, so that the next writer is not
      // locked out for good by a holder that has gone.
      ReleaseMutex(mutex);
      reason = kAbandonedText;
    }
    throw EHL7PoolError(kWriteLockFailedFormat, {FWriteLockName, reason});
  }
  try {
    return LockItem();
  } catch (...) {
    ReleaseMutex(mutex);
    throw;
  }
}

void TSQLiteIniPool::UnLockWriteItem(TSQLiteIniPooledItem& item) {
  UnLockItem(item);
  ReleaseMutex(FWriteLock->Handle());
}

void TSQLiteIniPool::Shutdown() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FShutdown = true;
  }
  FItemFreed.notify_all();
}

int TSQLiteIniPool::LockedCount() {
  std::lock_guard<std::mutex> guard(FLock);
  return FLocked;
}

int TSQLiteIniPool::ItemCount() {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FItems.size());
}

// ---------------------------------------------------------------------------------------------

TDISQLite3ThreadsafeIniFile::TDISQLite3ThreadsafeIniFile(const std::string& fileName)
    : TDISQLite3ThreadsafeIniFile(fileName, DefaultSQLiteIniPoolTimeouts()) {}

TDISQLite3ThreadsafeIniFile::TDISQLite3ThreadsafeIniFile(const std::string& fileName,
                                                         const TSQLiteIniPoolTimeouts& timeouts)
    : TebCustomIniFile(fileName), FFilename(fileName) {
  HALYARD_ASSERT(!fileName.empty(), "Assertion failure");
  FPool = std::make_unique<TSQLiteIniPool>(kSettingsPoolSize, WriteLockNameFor(fileName), timeouts);
}

TDISQLite3ThreadsafeIniFile::~TDISQLite3ThreadsafeIniFile() = default;

std::string TDISQLite3ThreadsafeIniFile::WriteLockNameFor(const std::string& fileName) {
  return kSettingsWriteLockPrefix + RemoveInvalidFileNameChars(fileName);
}

template <class Action>
auto TDISQLite3ThreadsafeIniFile::Read(Action&& action) {
  TSQLiteIniPooledItem& item = FPool->LockItem();
  try {
    auto result = action(item.DB(FFilename));
    FPool->UnLockItem(item);
    return result;
  } catch (...) {
    FPool->UnLockItem(item);
    throw;
  }
}

template <class Action>
void TDISQLite3ThreadsafeIniFile::Write(Action&& action) {
  TSQLiteIniPooledItem& item = FPool->WriteLockItem();
  try {
    TDISQLite3IniFileDb& db = item.DB(FFilename);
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

std::string TDISQLite3ThreadsafeIniFile::ReadString(const std::string& section,
                                                    const std::string& ident,
                                                    const std::string& defaultValue) {
  return Read([&](TDISQLite3IniFileDb& db) { return db.ReadString(section, ident, defaultValue); });
}

int TDISQLite3ThreadsafeIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                             int defaultValue) {
  return Read(
      [&](TDISQLite3IniFileDb& db) { return db.ReadInteger(section, ident, defaultValue); });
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

}  // namespace halyard
