// The process-wide pools of repository and user-code connections, and their handles.
#include "repository/DataRepositoryPool.h"

#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "core/StrCase.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/UserCodesSQLite.h"

namespace halyard {

namespace {

// Lends database connections from two process-wide pools, one for the repository and one for user
// codes, each built on first use. A handle takes an item from its pool when constructed and
// returns it when destroyed, so its lifetime is the length of the loan. Before an item is lent,
// VerifyDatabase makes its database object if needed and gives a repository item the pool's
// current identifier. A writer that leaves a different identifier behind makes the pool adopt it,
// save it in the configuration and renew its items.
constexpr std::int32_t kPoolShutdownPriority = 100;
constexpr const char* kPoolUnitName = "UDataRepositoryDatabasePool";

// Both pools are made and freed under this lock.
TebCreationLock GPoolCreationLock;
// Guards just the two pointers and is held briefly. Where both locks are needed, the creation lock
// is taken first; the reverse order could deadlock.
std::mutex GPoolsLock;
std::unique_ptr<TDataRepositoryPool> GDataRepositoryPool;
std::unique_ptr<TUserCodesPool> GUserCodesPool;

// Returns the pool, making it on first use. The pointer is tested again under the creation lock,
// because another thread may have built the pool while this one waited; without the second test
// that pool would be replaced while in use.
template <class TPool>
TPool& PoolOf(std::unique_ptr<TPool>& global) {
  {
    std::lock_guard<std::mutex> guard(GPoolsLock);
    if (global) return *global;
  }
  TCreationLockGuard lock(GPoolCreationLock);
  {
    std::lock_guard<std::mutex> guard(GPoolsLock);
    if (global) return *global;
  }
  // Built outside GPoolsLock, so that a slow constructor, which reads the configuration, does not
  // hold up callers of a pool that already exists.
  auto pool = std::make_unique<TPool>();
  std::lock_guard<std::mutex> guard(GPoolsLock);
  global = std::move(pool);
  return *global;
}

// Takes the pool out of the global and frees it on return. The caller holds the creation lock; a
// null global is fine and frees nothing.
template <class TPool>
void FreePool(std::unique_ptr<TPool>& global) {
  // Declared outside the inner block so that its destructor runs after the guard has let go of
  // GPoolsLock.
  std::unique_ptr<TPool> pool;
  {
    std::lock_guard<std::mutex> guard(GPoolsLock);
    pool = std::move(global);
  }
  // Freed outside the list lock: freeing waits for lent items to come back.
}

// Holds one pooled item for as long as the handle lives. The class also serves as base of the
// writer, and FWriter records which kind of loan the item is.
class TDataRepositoryReader : public TebInterfacedObject, public virtual IDataRepositoryReader {
 public:
  TDataRepositoryReader() : FItem(Pooled(DataRepositoryPool().LockPooledItem())) {}
  ~TDataRepositoryReader() override {
    // A write item has already been returned by the derived destructor, which runs first;
    // returning it here again would release it twice.
    if (FItem && !FWriter) DataRepositoryPool().UnLockPooledItem(FItem);
  }
  TDataRepositorySQLiteTable& Database() override { return FItem->Database(); }

 protected:
  // For the writer, which has taken its item under the write lock and returns it itself.
  explicit TDataRepositoryReader(TDataRepositoryPooledItem* writeItem)
      : FItem(writeItem), FWriter(true) {}
  static TDataRepositoryPooledItem* Pooled(TDataRepositoryPoolItemBase* item) {
    return static_cast<TDataRepositoryPooledItem*>(item);
  }

  TDataRepositoryPooledItem* FItem = nullptr;
  bool FWriter = false;
};

class TDataRepositoryWriter : public TDataRepositoryReader, public virtual IDataRepositoryWriter {
 public:
  TDataRepositoryWriter()
      : TDataRepositoryReader(Pooled(DataRepositoryPool().LockWritePooledItem())) {}
  ~TDataRepositoryWriter() override {
    // Returned through the pool's write path, where a changed database identifier is noticed.
    if (FItem) DataRepositoryPool().UnLockWriteItem(FItem);
  }
  TDataRepositorySQLiteTable& Database() override { return FItem->Database(); }
  // Changes this item's database alone; the pool and the other items learn of it when the writer
  // is released.
  void SetDatabaseIdentifier(const std::string& databaseIdentifier) override {
    FItem->Database().SetUpstreamDatabaseIdentifier(databaseIdentifier);
  }
};

// Lends a user-code item whose database has been checked before the caller sees it.
class TUserCodes : public TebInterfacedObject, public virtual IUserCodesPooledItem {
 public:
  TUserCodes() : FItem(static_cast<TUserCodesPooledItem*>(UserCodesPool().LockPooledItem())) {
    try {
      FItem->Database().CheckDatabase();
    } catch (...) {
      // A destructor does not run for an object whose constructor throws, so the item has to be
      // returned here or its slot would stay taken.
      UserCodesPool().UnLockPooledItem(FItem);
      throw;
    }
  }
  ~TUserCodes() override { UserCodesPool().UnLockPooledItem(FItem); }
  TUserCodesSQLiteTable& Database() override { return FItem->Database(); }

 private:
  TUserCodesPooledItem* FItem;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items

TDataRepositoryPoolItemBase::~TDataRepositoryPoolItemBase() = default;

// Makes the database object on the first loan and keeps it for later ones.
void TDataRepositoryPoolItemBase::VerifyDatabase(TDataRepositoryPoolBase&) {
  if (!FDatabase) FDatabase = MakeDatabase();
}

// Valid after VerifyDatabase, since FDatabase is null until then. The unchecked cast relies on
// MakeDatabase below creating exactly this type.
TDataRepositorySQLiteTable& TDataRepositoryPooledItem::Database() {
  return static_cast<TDataRepositorySQLiteTable&>(*FDatabase);
}

void TDataRepositoryPooledItem::VerifyDatabase(TDataRepositoryPoolBase& pool) {
  TDataRepositoryPoolItemBase::VerifyDatabase(pool);
  // Repeated for each loan, so an item that was idle while the identifier changed doesn't go on
  // with the old one.
  Database().SetUpstreamDatabaseIdentifier(
      static_cast<TDataRepositoryPool&>(pool).DatabaseIdentifier());
}

std::unique_ptr<TDataRepositorySQLiteBase> TDataRepositoryPooledItem::MakeDatabase() {
  return std::make_unique<TDataRepositorySQLiteTable>();
}

TUserCodesSQLiteTable& TUserCodesPooledItem::Database() {
  return static_cast<TUserCodesSQLiteTable&>(*FDatabase);
}

std::unique_ptr<TDataRepositorySQLiteBase> TUserCodesPooledItem::MakeDatabase() {
  return std::make_unique<TUserCodesSQLiteTable>();
}

// ---------------------------------------------------------------------------------------------
// Pools

TDataRepositoryPoolBase::TDataRepositoryPoolBase(TPoolClassRef itemClass,
                                                 const std::string& writeLockName)
    : FPool(std::make_unique<TSemaphoreQueueWithWriteLock>(
          itemClass, kDataRepositoryPoolSize, kDataRepositorySlotWaitMs, writeLockName)) {
  FPool->SetWriteLockTimeout(kDataRepositoryWriteLockWaitMs);
}

TDataRepositoryPoolBase::~TDataRepositoryPoolBase() = default;

// Lends an item for reading, ready for use. If preparing it fails, the item goes back before the
// exception leaves, as the caller has no pointer to return.
TDataRepositoryPoolItemBase* TDataRepositoryPoolBase::LockPooledItem() {
  auto* item = static_cast<TDataRepositoryPoolItemBase*>(FPool->LockItem());
  try {
    item->VerifyDatabase(*this);
  } catch (...) {
    FPool->UnLockItem(item);
    throw;
  }
  return item;
}

TDataRepositoryPoolItemBase* TDataRepositoryPoolBase::LockWritePooledItem() {
  auto* item = static_cast<TDataRepositoryPoolItemBase*>(FPool->WriteLockItem());
  try {
    item->VerifyDatabase(*this);
  } catch (...) {
    // Has to be the write release, to match WriteLockItem above and free the write lock with the
    // item.
    FPool->UnLockWriteItem(item);
    throw;
  }
  return item;
}

void TDataRepositoryPoolBase::UnLockPooledItem(TDataRepositoryPoolItemBase* item) {
  FPool->UnLockItem(item);
}

void TDataRepositoryPoolBase::UnLockWriteItem(TDataRepositoryPoolItemBase* item) {
  FPool->UnLockWriteItem(item);
}

void TDataRepositoryPoolBase::RecreatePooledItemsWhenPossible() {
  FPool->RecreatePooledItemsWhenPossible();
}

std::int32_t TDataRepositoryPoolBase::ItemCount() { return FPool->ItemCount(); }

// Replaces both waits set by the constructor: the one for a free slot and the one for the write
// lock.
void TDataRepositoryPoolBase::SetWaitTimes(std::uint32_t slotMs, std::uint32_t writeLockMs) {
  FPool->ResetTimeout(slotMs);
  FPool->SetWriteLockTimeout(writeLockMs);
}

// The file name is part of the write lock's name, so the lock belongs to that database. The
// identifier starts with the last one saved, which lets a new run carry on where the previous one
// ended.
TDataRepositoryPool::TDataRepositoryPool()
    : TDataRepositoryPoolBase(PooledItemClass<TDataRepositoryPooledItem>(),
                              kDataRepositoryWriteLockPrefix + DataRepositoryFilename({})),
      FDatabaseIdentifier(FrameworkConfig()->DataRepositoryConfig()->GetLastDatabaseIdentifier()) {
}

// Returns a copy made under the lock, as another thread may set the identifier at the same time.
std::string TDataRepositoryPool::DatabaseIdentifier() {
  std::lock_guard<std::mutex> guard(FDatabaseIdentifierCriticalSection);
  return FDatabaseIdentifier;
}

void TDataRepositoryPool::SetDatabaseIdentifier(const std::string& value) {
  std::lock_guard<std::mutex> guard(FDatabaseIdentifierCriticalSection);
  FDatabaseIdentifier = value;
}

// Compares the identifier the writer leaves with the pool's, ignoring letter case. With "A1" in
// the pool, "a1" changes nothing, while "B2" is adopted, saved to the configuration and followed
// by a renewal of the items.
void TDataRepositoryPool::UnLockWriteItem(TDataRepositoryPoolItemBase* item) {
  auto* repositoryItem = static_cast<TDataRepositoryPooledItem*>(item);
  const std::string switched = repositoryItem->Database().UpstreamDatabaseIdentifier();
  if (!SameText(switched, DatabaseIdentifier())) {
    SetDatabaseIdentifier(switched);
    FrameworkConfig()->DataRepositoryConfig()->SetLastDatabaseIdentifier(switched);
    RecreatePooledItemsWhenPossible();
  }
  // Released last, so the next writer can't get in before the pool holds the new identifier.
  TDataRepositoryPoolBase::UnLockWriteItem(item);
}

TUserCodesPool::TUserCodesPool()
    : TDataRepositoryPoolBase(PooledItemClass<TUserCodesPooledItem>(),
                              kDataRepositoryWriteLockPrefix + UserCodesFilename()) {}

TDataRepositoryPool& DataRepositoryPool() { return PoolOf(GDataRepositoryPool); }

TUserCodesPool& UserCodesPool() { return PoolOf(GUserCodesPool); }

// Frees both pools under one hold of the creation lock, so neither can be built anew in between.
void FreeDataRepositoryPools() {
  TCreationLockGuard lock(GPoolCreationLock);
  FreePool(GDataRepositoryPool);
  FreePool(GUserCodesPool);
}

void RegisterDataRepositoryPools() {
  // Both procedures are registered under this one name, so finding it once means the work is done
  // and a repeated call adds nothing.
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kPoolUnitName) return;
  try {
    // No start-up procedure is given, since the pools are built on first use; just the shutdown
    // part is needed.
    FrameworkReg().RegisterStartupShutDownProcedure(kPoolShutdownPriority, kPoolUnitName, nullptr,
                                                    [] {
                                                      TCreationLockGuard lock(GPoolCreationLock);
                                                      FreePool(GDataRepositoryPool);
                                                    });
    FrameworkReg().RegisterStartupShutDownProcedure(kPoolShutdownPriority, kPoolUnitName, nullptr,
                                                    [] {
                                                      TCreationLockGuard lock(GPoolCreationLock);
                                                      FreePool(GUserCodesPool);
                                                    });
  } catch (const EFrameworkAlreadyRunning&) {
    // Too late for this run: FreeDataRepositoryPools at the end of the process frees them.
  }
}

// ---------------------------------------------------------------------------------------------
// Handles

TRef<IDataRepositoryReader> DataRepositoryReader() { return MakeRef<TDataRepositoryReader>(); }

// Waits for the pool's write lock and keeps it until the last reference is dropped, so hold the
// handle no longer than the change takes.
TRef<IDataRepositoryWriter> DataRepositoryWriter() { return MakeRef<TDataRepositoryWriter>(); }

TRef<IUserCodesPooledItem> DataRepositoryUserCodes() { return MakeRef<TUserCodes>(); }

}  // namespace halyard
