// The process-wide pools of repository and user-code connections, and the handles through which
// every caller reaches a repository file: readers, the one writer at a time, and user codes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "collections/ebPoolMan.h"
#include "core/ebInterface.h"

namespace halyard {

class TDataRepositorySQLiteBase;
class TDataRepositorySQLiteTable;
class TUserCodesSQLiteTable;
class TDataRepositoryPoolBase;

inline constexpr std::int32_t kDataRepositoryPoolSize = 30;
inline constexpr std::int32_t kDataRepositorySlotWaitMs = 10000;
inline constexpr std::uint32_t kDataRepositoryWriteLockWaitMs = 5000;
inline constexpr const char* kDataRepositoryWriteLockPrefix = "QD_MUTEX_";

// ---------------------------------------------------------------------------------------------
// Items

// One pooled connection: its database object, made on first use.
class TDataRepositoryPoolItemBase : public TPooledItem {
 public:
  // Lent for every read, so no stacks are recorded at lock and unlock: capturing one costs more
  // than most reads.
  explicit TDataRepositoryPoolItemBase(std::int32_t position) : TPooledItem(position, 0) {}
  ~TDataRepositoryPoolItemBase() override;
  // Makes the database object when there is none; a repository item then follows the pool's
  // database identifier.
  virtual void VerifyDatabase(TDataRepositoryPoolBase& pool);

 protected:
  virtual std::unique_ptr<TDataRepositorySQLiteBase> MakeDatabase() = 0;
  std::unique_ptr<TDataRepositorySQLiteBase> FDatabase;
};

class TDataRepositoryPooledItem : public TDataRepositoryPoolItemBase {
 public:
  using TDataRepositoryPoolItemBase::TDataRepositoryPoolItemBase;
  TDataRepositorySQLiteTable& Database();
  void VerifyDatabase(TDataRepositoryPoolBase& pool) override;

 protected:
  std::unique_ptr<TDataRepositorySQLiteBase> MakeDatabase() override;
};

class TUserCodesPooledItem : public TDataRepositoryPoolItemBase {
 public:
  using TDataRepositoryPoolItemBase::TDataRepositoryPoolItemBase;
  TUserCodesSQLiteTable& Database();

 protected:
  std::unique_ptr<TDataRepositorySQLiteBase> MakeDatabase() override;
};

// ---------------------------------------------------------------------------------------------
// Pools

// 30 items, a slot waited for up to 10000 ms, one writer at a time (the write lock, re-entrant
// per thread, waited for up to 5000 ms).
class TDataRepositoryPoolBase {
 public:
  TDataRepositoryPoolBase(TPoolClassRef itemClass, const std::string& writeLockName);
  virtual ~TDataRepositoryPoolBase();
  TDataRepositoryPoolBase(const TDataRepositoryPoolBase&) = delete;
  TDataRepositoryPoolBase& operator=(const TDataRepositoryPoolBase&) = delete;

  // An item prepared for use; what preparing raises comes out after the item (and for a writer
  // the write lock) went back.
  TDataRepositoryPoolItemBase* LockPooledItem();
  TDataRepositoryPoolItemBase* LockWritePooledItem();
  void UnLockPooledItem(TDataRepositoryPoolItemBase* item);
  virtual void UnLockWriteItem(TDataRepositoryPoolItemBase* item);
  // Idle items go at once, lent ones when they are next taken.
  void RecreatePooledItemsWhenPossible();

  // Items held, lent or idle.
  std::int32_t ItemCount();
  // Shorter waits for tests.
  void SetWaitTimes(std::uint32_t slotMs, std::uint32_t writeLockMs);

 protected:
  std::unique_ptr<TSemaphoreQueueWithWriteLock> FPool;
};

class TDataRepositoryPool : public TDataRepositoryPoolBase {
 public:
  // Starts at the configuration's last database identifier.
  TDataRepositoryPool();
  std::string DatabaseIdentifier();
  void SetDatabaseIdentifier(const std::string& value);
  // A writer that switched to another upstream database makes it the pool's (and the
  // configuration's) and has every other connection replaced.
  void UnLockWriteItem(TDataRepositoryPoolItemBase* item) override;

 private:
  std::mutex FDatabaseIdentifierCriticalSection;
  std::string FDatabaseIdentifier;
};

class TUserCodesPool : public TDataRepositoryPoolBase {
 public:
  TUserCodesPool();
};

// The process-wide pools, made on first use and freed at shut-down.
TDataRepositoryPool& DataRepositoryPool();
TUserCodesPool& UserCodesPool();
// Frees both pools (shut-down; tests). Handles must have been released.
void FreeDataRepositoryPools();
// Registers the pools' shut-down with the framework; RegisterRepository() calls it.
void RegisterDataRepositoryPools();

// ---------------------------------------------------------------------------------------------
// Handles: each holds its item until released.

class IDataRepositoryReader : public virtual IInterface {
 public:
  virtual TDataRepositorySQLiteTable& Database() = 0;
};

class IDataRepositoryWriter : public virtual IDataRepositoryReader {
 public:
  // Switches this connection to the file of the identifier when it differs ignoring case.
  virtual void SetDatabaseIdentifier(const std::string& databaseIdentifier) = 0;
};

class IUserCodesPooledItem : public virtual IInterface {
 public:
  virtual TUserCodesSQLiteTable& Database() = 0;
};

TRef<IDataRepositoryReader> DataRepositoryReader();
TRef<IDataRepositoryWriter> DataRepositoryWriter();
// Opens the user-codes file (making it with its table) before it returns.
TRef<IUserCodesPooledItem> DataRepositoryUserCodes();

}  // namespace halyard
