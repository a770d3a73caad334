// Fixed pools of expensive, reusable items (database connections) that threads borrow and
// return: the pool itself, a semaphore queue that makes borrowers wait for a free item, and a
// variant with a machine-wide write lock for borrowers that write.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebClassmap.h"
#include "core/ebPxaSync.h"
#include "core/ebStackTrace.h"
#include "core/ebSyncObjects.h"

namespace halyard {

class TStringList;
class TNamedMutex;

// One item of a pool. Descendants make their resource in the constructor and set Broken when it
// fails. While lent, an item belongs to its borrower; the pool reads and changes it only under
// its lock.
class TPooledItem : public TObject {
 public:
  // `position` is the item's index in the pool when it is made.
  explicit TPooledItem(std::int32_t position);
  // As above, recording `snapshotDepth` frames of the stack at each lock and unlock; 0 records
  // none, for items lent so often that capturing the stack would cost more than the work done
  // with them.
  TPooledItem(std::int32_t position, std::uint32_t snapshotDepth);
  ~TPooledItem() override;
  TPooledItem(const TPooledItem&) = delete;
  TPooledItem& operator=(const TPooledItem&) = delete;

  bool Inuse() const { return fInUse.load(); }
  // Marking lent records the lock (stack, counter, time, thread); marking returned records the
  // unlock; either way LastUse becomes now.
  virtual void SetInuse(bool value);
  bool Broken() const { return FBroken.load(); }
  void SetBroken(bool value) { FBroken = value; }

  std::int32_t ItemVersion() const { return FItemVersion; }
  TDateTime CreateTime() const { return FCreateTime; }
  TDateTime LastUse() const { return FLastUse; }
  void SetLastUse(TDateTime value) { FLastUse = value; }
  TDateTime LockTime() const { return FLockTime; }
  TDateTime UnlockTime() const { return FUnlockTime; }
  std::uint32_t LastLockThreadId() const { return FLastLockThreadId; }
  std::uint32_t LastUnlockThreadId() const { return FLastUnlockThreadId; }
  std::uint32_t LockCounter() const { return FLockCounter; }
  // From the last lock to now while lent, else to the last unlock.
  std::int32_t LockDurationMilliSeconds() const;

  // The item's state for the pool's report, with the stacks of its last lock and unlock.
  std::string GetDebugStatus();
  // Counter 0, lock and unlock times now.
  void ResetCounters();

 private:
  friend class TFixedPoolMgr;

  std::atomic<bool> fInUse{false};
  std::int32_t FItemVersion = 0;
  std::atomic<bool> FBroken{false};
  TDateTime FCreateTime;
  std::uint32_t FLastLockThreadId = 0;
  std::uint32_t FLastUnlockThreadId = 0;
  TDateTime FLastUse;
  std::uint32_t FLockCounter = 0;
  TRef<ICallStackSnapshot> FLockStackSnapShot;
  TDateTime FLockTime = 0;
  TRef<ICallStackSnapshot> FUnLockStackSnapShot;
  TDateTime FUnlockTime = 0;
  bool FSnapshotStacks = true;
};

// The class of a pool's items, which makes them.
class TPooledItemClass : public TClassRef {
 public:
  virtual std::unique_ptr<TPooledItem> Create(std::int32_t position) const = 0;
};
using TPoolClassRef = const TPooledItemClass*;

namespace detail {
template <class T>
class TPooledItemClassOf final : public TPooledItemClass {
 public:
  std::string ClassName() const override { return ClassNameOf(typeid(T)); }
  std::unique_ptr<TPooledItem> Create(std::int32_t position) const override {
    return std::make_unique<T>(position);
  }
};
}  // namespace detail

// The one class reference of item class T (TPooledItem or a descendant made from a position).
template <class T>
TPoolClassRef PooledItemClass() {
  static const detail::TPooledItemClassOf<T> classRef;
  return &classRef;
}

// Holds up to PoolSize items and decides which one a borrower gets. Items of an older version
// than the pool's are replaced when next found free; a broken item coming back makes the pool
// drop every idle item and raise its version. Never waits; every operation holds the item lock
// throughout, item construction and destruction included.
class TFixedPoolMgr : public TObject {
 public:
  // Asserts that an item class is given; with `createAllItems` the items are made at once.
  TFixedPoolMgr(TPoolClassRef itemType, std::int32_t startSize, bool createAllItems);
  ~TFixedPoolMgr() override;
  TFixedPoolMgr(const TFixedPoolMgr&) = delete;
  TFixedPoolMgr& operator=(const TFixedPoolMgr&) = delete;

  // A free item of the current version, made when needed. Raises
  // EHL7PoolUnableToLockConnectionShuttingDown while the pool is destroyed, EHL7PoolOverflow
  // "Pool is at maximum size" when every item is lent and the pool is full.
  TPooledItem* LockItem();
  void UnlockItem(TPooledItem* item);
  // Items lent out.
  std::int32_t LockCount();
  // Frees every item, last first, and leaves a size of 0; an item still lent raises
  // EHL7PoolShutdownErorrConnectionInUse "Server still busy - try again later".
  void Shutdown();
  // Makes items until the pool holds PoolSize of them.
  void StartAllServers();
  // Raises the version and frees every idle item; lent items are replaced once returned.
  void RecreatePooledItemsWhenPossible();
  // Frees every idle item unused for more than `seconds` whole seconds (every one for 0).
  void DestroyItemsNotUsedForXSeconds(std::int32_t seconds);
  void GetPoolItemsState(TStringList& stringList);

  std::int32_t PoolSize();
  // Raises EHL7PoolError when `value` is below the number of lent items.
  void SetPoolSize(std::int32_t value);
  std::int32_t ItemVersion();
  // Items held, lent or idle.
  std::int32_t ItemCount();

 private:
  std::unique_ptr<TPooledItem> NewItem(std::int32_t position);
  // Called holding the lock.
  void PurgeIdleItems();
  void FreeIdleItems();
  std::int32_t LockCountLocked() const;

  TPxaCriticalSection FLock;  // guards FLockList and the fields below
  std::vector<std::unique_ptr<TPooledItem>> FLockList;
  std::int32_t fPoolSize;
  TPoolClassRef fItemType;
  std::int32_t FItemVersion = 1;
  std::atomic<bool> FDestroying{false};
  bool FPooledItemBroken = false;
};

// A pool behind a counting semaphore: up to PoolSize borrowers hold items, and further ones
// wait up to the time-out for one to come back.
//
// Shutting the queue down, and destroying it, first refuses new loans and waits (up to the
// shut-down time-out) for lent items to come back, so no item is freed under its borrower. Items
// still lent when the time runs out are left to their borrowers rather than freed.
class TSemaphoreQueue : public TObject {
 public:
  // Makes no items yet.
  TSemaphoreQueue(TPoolClassRef pooledItemClass, std::int32_t poolSize,
                  std::int32_t timeoutMilliseconds);
  ~TSemaphoreQueue() override;
  TSemaphoreQueue(const TSemaphoreQueue&) = delete;
  TSemaphoreQueue& operator=(const TSemaphoreQueue&) = delete;

  // Raises EHL7PoolShutdownError after Shutdown; any failure to get an item (the wait timing
  // out included) is raised as EHL7PoolOverflow with the failure's message.
  virtual TPooledItem* LockItem();
  // Returns the item and gives its place back.
  virtual void UnLockItem(TPooledItem* pooledItem);

  void GetPoolItemsState(TStringList& stringList);
  // Refuses further borrowers, waits for lent items to come back, then shuts the pool down; an
  // item still lent then raises EHL7PoolShutdownErorrConnectionInUse "Server still busy - try
  // again later".
  void Shutdown();
  // Refuses further borrowers and waits up to the shut-down time-out for lent items to come
  // back; true when none is lent.
  bool CloseAndWait();
  void SetShutdownTimeout(std::chrono::milliseconds timeout) { FShutdownTimeout = timeout; }
  // Items lent out, and items held (lent or idle).
  std::int32_t LockCount();
  std::int32_t ItemCount();
  void RecreatePooledItemsWhenPossible();
  void StartAllServers();
  // How long later borrowers wait for a free item.
  void ResetTimeout(std::uint32_t newTimeOut);

  std::int32_t PoolSize();
  void SetPoolSize(std::int32_t value);

 protected:
  // After Shutdown or during destruction.
  bool Closed() const { return FShutdown || FDestroying; }
  bool Destroying() const { return FDestroying; }
  [[noreturn]] void RaiseShuttingDown();

 private:
  void NotifyItemReturned();

  TebSemaphore Fsemaphore;
  std::unique_ptr<TFixedPoolMgr> FPool;
  std::atomic<bool> FShutdown{false};
  std::atomic<bool> FDestroying{false};
  std::atomic<std::chrono::milliseconds> FShutdownTimeout{std::chrono::seconds(10)};
  std::mutex FReturnLock;  // guards FLent
  std::condition_variable FItemReturned;
  std::int32_t FLent = 0;
};

// A semaphore queue whose writers also hold a named mutex that every process of the user shares,
// so writers to the same resource (one name per database file) exclude each other. The write
// lock is held from WriteLockItem to UnLockWriteItem, on the same thread.
class TSemaphoreQueueWithWriteLock : public TSemaphoreQueue {
 public:
  // With `writeLockFile` the mutex is held on that file (beside the resource, see
  // MakeMutexBesideFile), so that the processes of every user of a group-shared installation
  // exclude each other; when that file cannot be opened (a folder this user may not write), on
  // the user's own lock file.
  TSemaphoreQueueWithWriteLock(TPoolClassRef pooledItemClass, std::int32_t poolSize,
                               std::int32_t timeoutMilliseconds, const std::string& writeLockName,
                               const std::string& writeLockFile = {});
  ~TSemaphoreQueueWithWriteLock() override;

  // Raises EHL7PoolShutdownError after Shutdown, EHL7PoolOverflow "Unable to get write lock" when
  // the lock stays taken for the write-lock time-out, EHL7PoolError when the wait failed; what
  // LockItem raises, with the write lock given back. A lock whose holder ended without releasing
  // it is taken as acquired and logged at level 2: what the holder left half done is the
  // protected resource's to undo (a database's journal rolls an unfinished transaction back).
  TPooledItem* WriteLockItem();
  void UnLockWriteItem(TPooledItem* pooledItem);

  const std::string& WriteLockName() const { return FWriteLockName; }
  // How long WriteLockItem waits for the write lock (5000 ms unless set).
  void SetWriteLockTimeout(std::uint32_t milliseconds) { FWriteLockTimeout = milliseconds; }

 private:
  bool AcquireWriteLock();

  std::unique_ptr<TNamedMutex> FWriteLock;
  std::string FWriteLockName;
  std::atomic<std::uint32_t> FWriteLockTimeout{5000};
};

}  // namespace halyard
