// Fixed pools of reusable items: lending with versions, purging after broken items, the
// semaphore queue in front of a pool and its write-locked variant.
#include "collections/ebPoolMan.h"

#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "core/ebLogIntf.h"
#include "platform/NamedMutex.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kLineBreak = "\r\n";
// The lock and unlock stacks keep 21 frames above the pool's own.
constexpr std::uint32_t kSnapshotDepth = 21;
constexpr std::uint32_t kSnapshotSkip = 1;

constexpr const char* kPoolShuttingDown = "Database pool shutting down, cannot lock pool item";
constexpr const char* kPoolFull = "Pool is at maximum size";
constexpr const char* kServerBusy = "Server still busy - try again later";
constexpr const char* kPoolSizeTooSmall =
    "Cannot reset poolsize to smaller than number of locked items";
constexpr const char* kQueueShuttingDown = "Server shutting down! - no new connections available";
constexpr const char* kNoWriteLock = "Unable to get write lock";
constexpr const char* kWriteLockFailed = "Could not acquire write lock: %s; Error: %s";
constexpr const char* kWriteLockAbandoned =
    "Write lock %s was abandoned by a holder that ended without releasing it; taken over";
constexpr const char* kItemSeparator = "  - - - - - - - - - - - - - - - - -";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items

TPooledItem::TPooledItem(std::int32_t position) : TPooledItem(position, kSnapshotDepth) {}

// Both snapshot objects are made even when `snapshotDepth` is 0, because GetDebugStatus reads them
// without a null check; a depth of 0 only stops SetInuse from capturing into them. The position is
// not kept here.
TPooledItem::TPooledItem(std::int32_t, std::uint32_t snapshotDepth)
    : FLockStackSnapShot(new TCallStackSnapshot(snapshotDepth, kSnapshotSkip)),
      FUnLockStackSnapShot(new TCallStackSnapshot(snapshotDepth, kSnapshotSkip)),
      FSnapshotStacks(snapshotDepth > 0) {
  FCreateTime = Now();
  FLastUse = FCreateTime;
}

TPooledItem::~TPooledItem() = default;

// Only a change of state counts as a lock or an unlock: setting the value it already has leaves
// the counter, thread ids and stacks alone and just refreshes the last use. The pool calls this
// with its FLock held.
void TPooledItem::SetInuse(bool value) {
  const TDateTime now = Now();
  if (value && !fInUse) {
    if (FSnapshotStacks) FLockStackSnapShot->SnapshotStack();
    ++FLockCounter;
    FLockTime = now;
    FLastLockThreadId = SystemThreadId();
  } else if (!value && fInUse) {
    if (FSnapshotStacks) FUnLockStackSnapShot->SnapshotStack();
    FUnlockTime = now;
    FLastUnlockThreadId = SystemThreadId();
  }
  FLastUse = now;
  fInUse = value;
}

// For a lent item this is the time since it was lent, for an idle one the length of its last loan:
// locked at 10:00:00 and unlocked at 10:00:02 it stays at 2000 however long the item then lies
// idle.
std::int32_t TPooledItem::LockDurationMilliSeconds() const {
  const TDateTime until = Inuse() ? Now() : FUnlockTime;
  return static_cast<std::int32_t>(MilliSecondsBetween(until, FLockTime));
}

std::string TPooledItem::GetDebugStatus() {
  const bool inUse = Inuse();
  std::string status = inUse ? "In Use" : "Available";
  if (Broken()) status += ", Broken";
  status += ", Last Used: " + DateTimeToStr(FLastUse);
  status += Format(", Lock Duration: %d msecs", {LockDurationMilliSeconds()});
  status += Format(", Lock counter: %d", {FLockCounter});
  status += kLineBreak;
  if (inUse)
    status += Format("Locking Thread Id: $%x (%d)", {FLastLockThreadId, FLastLockThreadId});
  else
    status += Format("Last locking Thread Id: $%x (%d) at %s",
                     {FLastLockThreadId, FLastLockThreadId, DateTimeToStr(FLockTime)});
  // A trace that is blank after trimming is left out with its heading, as happens when nothing was
  // captured.
  const std::string lockStack = FLockStackSnapShot->StackTraceAsString();
  if (!Trim(lockStack).empty()) {
    status += kLineBreak;
    status += inUse ? "  Lock stack: " : "  Last lock stack: ";
    status += kLineBreak + lockStack;
  }
  status += kLineBreak;
  if (FLastUse > FCreateTime) {
    status += kLineBreak;
    status += Format("Last unlocking Thread Id: $%x (%d) at %s",
                     {FLastUnlockThreadId, FLastUnlockThreadId, DateTimeToStr(FUnlockTime)});
    const std::string unlockStack = FUnLockStackSnapShot->StackTraceAsString();
    if (!unlockStack.empty()) {
      status += kLineBreak;
      status += "  Last unlock stack: ";
      status += kLineBreak + unlockStack;
    }
  }
  return status;
}

// Both times get the same value, so an idle item reports a duration of 0 afterwards, while a lent
// one is measured from the reset instead of from its loan.
void TPooledItem::ResetCounters() {
  FLockCounter = 0;
  FLockTime = Now();
  FUnlockTime = FLockTime;
}

// ---------------------------------------------------------------------------------------------
// Pool

TFixedPoolMgr::TFixedPoolMgr(TPoolClassRef itemType, std::int32_t startSize, bool createAllItems)
    : fPoolSize(startSize), fItemType(itemType) {
  HALYARD_ASSERT(itemType != nullptr, "No  type for Pool to create");
  // Without `createAllItems` the list starts empty and LockItem makes items one by one as they are
  // asked for.
  if (createAllItems) StartAllServers();
}

TFixedPoolMgr::~TFixedPoolMgr() {
  // Set before the lock is taken, so that a LockItem or UnlockItem that starts from here on turns
  // back at its first line instead of queueing for a lock that is about to go.
  FDestroying = true;
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  FLockList.clear();
}

// Stamps the item with the current version, which LockItem later compares to tell whether the item
// is outdated. `position` is the slot at creation; FreeIdleItems moves later items down without
// telling them, so it does not identify an item for life. The caller holds FLock once the pool is
// in use.
std::unique_ptr<TPooledItem> TFixedPoolMgr::NewItem(std::int32_t position) {
  std::unique_ptr<TPooledItem> item = fItemType->Create(position);
  item->FItemVersion = FItemVersion;
  return item;
}

// Lends the first idle, unbroken item, replacing it if its version is old, and makes a new item
// only when none can be lent and the list is shorter than the pool size. It never waits for an
// item: with size 2 and both lent, a third call raises. Waiting is the job of TSemaphoreQueue.
TPooledItem* TFixedPoolMgr::LockItem() {
  if (FDestroying) throw EHL7PoolUnableToLockConnectionShuttingDown(kPoolShuttingDown);
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  if (FPooledItemBroken) PurgeIdleItems();
  for (std::size_t index = 0; index < FLockList.size(); ++index) {
    TPooledItem* item = FLockList[index].get();
    // A broken idle item is passed over but still fills a slot until a purge frees it.
    if (item->Broken() || item->Inuse()) continue;
    if (item->ItemVersion() == FItemVersion) {
      item->SetInuse(true);
      return item;
    }
    // An item of an older version is replaced. The new one is made first, so that an item that
    // cannot be made leaves the old one in its place.
    std::unique_ptr<TPooledItem> fresh = NewItem(static_cast<std::int32_t>(index));
    // The assignment frees the outdated item. That is allowed because the test above has shown
    // that nobody has it on loan.
    FLockList[index] = std::move(fresh);
    FLockList[index]->SetInuse(true);
    return FLockList[index].get();
  }
  if (FPooledItemBroken) PurgeIdleItems();
  if (static_cast<std::int32_t>(FLockList.size()) >= fPoolSize)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7PoolOverflow>(), kPoolFull);
  FLockList.push_back(NewItem(static_cast<std::int32_t>(FLockList.size())));
  FLockList.back()->SetInuse(true);
  return FLockList.back().get();
}

// `item` is only compared by address, so a pointer the pool does not hold changes no item and is
// not dereferenced.
void TFixedPoolMgr::UnlockItem(TPooledItem* item) {
  if (FDestroying) return;
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  for (const std::unique_ptr<TPooledItem>& held : FLockList) {
    if (held.get() != item) continue;
    held->SetInuse(false);
    // Checked after the item is marked idle, since the purge below frees idle items only. The
    // purge itself has to wait until the loop is left, because it erases from the list being
    // walked.
    if (held->Broken()) FPooledItemBroken = true;
    break;
  }
  if (FPooledItemBroken) PurgeIdleItems();
}

// Walks from the back because an erase shifts only the entries behind it, which have been visited
// already. With 3 items the indexes are 2, 1, 0, and an empty list ends the loop at once. The
// caller holds FLock.
void TFixedPoolMgr::FreeIdleItems() {
  for (std::size_t index = FLockList.size(); index-- > 0;)
    if (!FLockList[index]->Inuse()) FLockList.erase(FLockList.begin() + index);
}

// One broken item condemns all the others. Idle ones are freed now; lent ones cannot be, so the
// raised version marks them instead. Say A is on loan at version 3 when B comes back broken: the
// version becomes 4, B is freed, and A is replaced by LockItem the next time it would be lent
// after its return.
void TFixedPoolMgr::PurgeIdleItems() {
  FPooledItemBroken = false;
  ++FItemVersion;
  FreeIdleItems();
}

// The caller holds FLock; LockCount is the variant that takes it.
std::int32_t TFixedPoolMgr::LockCountLocked() const {
  std::int32_t count = 0;
  for (const std::unique_ptr<TPooledItem>& item : FLockList)
    if (item->Inuse()) ++count;
  return count;
}

std::int32_t TFixedPoolMgr::LockCount() {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  return LockCountLocked();
}

// Frees items from the back and stops with an exception at the first one still lent. What was
// freed by then stays freed and the size has dropped with it: with size 5 and items A (lent), B
// and C, both C and B go and the size is 3 when A raises. A later call carries on from there.
void TFixedPoolMgr::Shutdown() {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  while (!FLockList.empty()) {
    if (FLockList.back()->Inuse())
      ExceptionFactory().RaiseException(
          this, ExceptionClass<EHL7PoolShutdownErorrConnectionInUse>(), kServerBusy);
    FLockList.pop_back();
    --fPoolSize;
  }
  // The loop only took off the items that existed; slots never filled are dropped here. With size
  // 0 and an empty list LockItem raises kPoolFull from now on.
  fPoolSize = 0;
}

void TFixedPoolMgr::StartAllServers() {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  // Items already held count towards the size, so the pool never holds more than PoolSize.
  while (static_cast<std::int32_t>(FLockList.size()) < fPoolSize) {
    FLockList.push_back(NewItem(static_cast<std::int32_t>(FLockList.size())));
    FLockList.back()->SetInuse(false);
  }
}

// The same as a purge, but asked for from outside: idle items go now, and lent ones stay usable
// until they are returned and then replaced at their next loan.
void TFixedPoolMgr::RecreatePooledItemsWhenPossible() {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  ++FItemVersion;
  FreeIdleItems();
}

void TFixedPoolMgr::DestroyItemsNotUsedForXSeconds(std::int32_t seconds) {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  const TDateTime now = Now();
  for (std::size_t index = FLockList.size(); index-- > 0;) {
    const TPooledItem& item = *FLockList[index];
    if (item.Inuse()) continue;
    // The limit itself is still allowed: with 60, an item idle for 60 seconds stays and one idle
    // for 61 goes. 0 frees every idle item, even one used a moment ago, which the comparison alone
    // would keep. The version is not raised, as the items that stay are still good.
    if (seconds == 0 || SecondsBetween(now, item.LastUse()) > seconds)
      FLockList.erase(FLockList.begin() + index);
  }
}

// FLock is held for the whole report, so the counts and the items agree with each other, but
// borrowing and returning wait until the text of every item is built.
void TFixedPoolMgr::GetPoolItemsState(TStringList& stringList) {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  stringList.Add(Format("Pool type = %s", {fItemType->ClassName()}));
  stringList.Add(Format("Maximum pool size = %d", {fPoolSize}));
  stringList.Add(Format("Pooled Items in Use %d/%d (current pool size).",
                        {LockCountLocked(), static_cast<std::int32_t>(FLockList.size())}));
  stringList.Add("");
  for (std::size_t index = 0; index < FLockList.size(); ++index) {
    stringList.Add(kItemSeparator);
    stringList.Add(Format("Item %d: %s\r\n",
                          {static_cast<std::int32_t>(index), FLockList[index]->GetDebugStatus()}));
  }
}

std::int32_t TFixedPoolMgr::PoolSize() {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  return fPoolSize;
}

void TFixedPoolMgr::SetPoolSize(std::int32_t value) {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  // The new size is measured against the items on loan, not those held: with 5 items of which 2
  // are lent, 2 is accepted and 1 raises, leaving the old size in place.
  if (value < LockCountLocked())
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7PoolError>(), kPoolSizeTooSmall);
  fPoolSize = value;
}

std::int32_t TFixedPoolMgr::ItemVersion() {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  return FItemVersion;
}

std::int32_t TFixedPoolMgr::ItemCount() {
  std::lock_guard<TCriticalSection> lock(FLock.CS());
  return static_cast<std::int32_t>(FLockList.size());
}

// ---------------------------------------------------------------------------------------------
// Semaphore queue

TSemaphoreQueue::TSemaphoreQueue(TPoolClassRef pooledItemClass, std::int32_t poolSize,
                                 std::int32_t timeoutMilliseconds)
    : Fsemaphore(poolSize, static_cast<std::uint32_t>(timeoutMilliseconds)),
      FPool(std::make_unique<TFixedPoolMgr>(pooledItemClass, poolSize, false)) {}

TSemaphoreQueue::~TSemaphoreQueue() {
  // Freeing an item under its borrower would crash the borrower; one that does not come back in
  // time is left to it.
  if (!CloseAndWait()) FPool.release();
  FDestroying = true;
}

bool TSemaphoreQueue::CloseAndWait() {
  // Set before FReturnLock is taken: a return that still reads false here, and so does not notify,
  // has already lowered FLent by the time the wait below tests it, and no wake-up is missed.
  FShutdown = true;
  std::unique_lock<std::mutex> guard(FReturnLock);
  // True at once when nothing is lent, false when the timeout passes with items still out. FLent
  // is used rather than the pool's own count because it drops last, after the borrower has also
  // finished with the semaphore.
  return FItemReturned.wait_for(guard, FShutdownTimeout.load(), [this] { return FLent == 0; });
}

std::int32_t TSemaphoreQueue::LockCount() {
  return FPool->LockCount();
}

std::int32_t TSemaphoreQueue::ItemCount() {
  return FPool->ItemCount();
}

void TSemaphoreQueue::RaiseShuttingDown() {
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7PoolShutdownError>(),
                                    kQueueShuttingDown);
}

// Takes a place in the semaphore first and an item second, so that a caller waits for a free place
// instead of meeting a full pool. FLent goes up only once the item is in hand.
TPooledItem* TSemaphoreQueue::LockItem() {
  if (Closed()) RaiseShuttingDown();
  // Stays false when AcquireResource itself throws, so that a place that was never taken is not
  // given back.
  bool acquired = false;
  try {
    Fsemaphore.AcquireResource();
    acquired = true;
    TPooledItem* item = FPool->LockItem();
    std::lock_guard<std::mutex> guard(FReturnLock);
    ++FLent;
    return item;
  } catch (const Exception& e) {
    // The place taken is given back when no item came with it; otherwise every failure of the
    // pool would shrink the queue's capacity for good.
    if (acquired) Fsemaphore.ReleaseResource();
    // Any Exception from the semaphore or the pool reaches the caller as EHL7PoolOverflow with the
    // original message; its original type is lost. Everything else is passed on unchanged below.
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7PoolOverflow>(), e.Message());
  } catch (...) {
    if (acquired) Fsemaphore.ReleaseResource();
    throw;
  }
}

void TSemaphoreQueue::UnLockItem(TPooledItem* pooledItem) {
  if (FDestroying) return;
  try {
    // The item goes back before the place does. The other way round, with a pool of 1, a waiting
    // borrower could wake and find the only item still in use, and the pool would raise instead of
    // lending.
    FPool->UnlockItem(pooledItem);
  } catch (...) {
    // Even when the pool fails, the place and the loan count are given back, or the capacity would
    // stay one short and CloseAndWait would wait for a loan that is over.
    Fsemaphore.ReleaseResource();
    NotifyItemReturned();
    throw;
  }
  Fsemaphore.ReleaseResource();
  NotifyItemReturned();
}

// The last thing a borrower does with the queue: once the count reaches 0 a waiting destructor
// may free it.
void TSemaphoreQueue::NotifyItemReturned() {
  std::lock_guard<std::mutex> guard(FReturnLock);
  // Keeps the count at 0 if there are more returns than loans.
  if (FLent > 0) --FLent;
  // Notified while the guard is held: the waiter needs the same mutex to leave its wait, so it
  // cannot go on to destroy the condition variable during this call.
  if (FShutdown) FItemReturned.notify_all();
}

void TSemaphoreQueue::GetPoolItemsState(TStringList& stringList) {
  FPool->GetPoolItemsState(stringList);
}

void TSemaphoreQueue::Shutdown() {
  // The result is not needed: if a borrower did not return in time, the pool's Shutdown finds its
  // item in use and raises.
  CloseAndWait();
  FPool->Shutdown();
}

void TSemaphoreQueue::RecreatePooledItemsWhenPossible() {
  FPool->RecreatePooledItemsWhenPossible();
}

void TSemaphoreQueue::StartAllServers() {
  FPool->StartAllServers();
}

void TSemaphoreQueue::ResetTimeout(std::uint32_t newTimeOut) {
  Fsemaphore.ResetTimeout(newTimeOut);
}

std::int32_t TSemaphoreQueue::PoolSize() {
  HALYARD_ASSERT(FPool != nullptr, "Assertion failure");
  return FPool->PoolSize();
}

void TSemaphoreQueue::SetPoolSize(std::int32_t value) {
  FPool->SetPoolSize(value);
}

// ---------------------------------------------------------------------------------------------
// Semaphore queue with write lock

namespace {

// Falls back to a mutex known by name alone when no lock file is given or when the one beside the
// file fails with EOSError; other exceptions pass through.
std::unique_ptr<TNamedMutex> MakeWriteLock(const std::string& name, const std::string& lockFile) {
  if (!lockFile.empty()) {
    try {
      return MakeMutexBesideFile(name, lockFile);
    } catch (const EOSError&) {
      // Nobody writes in that folder without the right to make the file; readers need no lock.
    }
  }
  return std::make_unique<TNamedMutex>(name, false);
}

}  // namespace

TSemaphoreQueueWithWriteLock::TSemaphoreQueueWithWriteLock(TPoolClassRef pooledItemClass,
                                                           std::int32_t poolSize,
                                                           std::int32_t timeoutMilliseconds,
                                                           const std::string& writeLockName,
                                                           const std::string& writeLockFile)
    : TSemaphoreQueue(pooledItemClass, poolSize, timeoutMilliseconds),
      FWriteLock(MakeWriteLock(writeLockName, writeLockFile)),
      FWriteLockName(writeLockName) {}

TSemaphoreQueueWithWriteLock::~TSemaphoreQueueWithWriteLock() = default;

// True when this thread owns the lock, false on a timeout; any other result of the wait raises, so
// false always means that waiting longer might have helped.
bool TSemaphoreQueueWithWriteLock::AcquireWriteLock() {
  const std::uint32_t code = FWriteLock->Wait(FWriteLockTimeout);
  if (code == WAIT_OBJECT_0) return true;
  if (code == WAIT_TIMEOUT) return false;
  if (code == WAIT_ABANDONED_0) {
    // The wait made this thread the owner. Refusing the write would lock the caller out although
    // nothing is wrong with the resource, so the lock is kept and the take-over logged.
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendFmtMsg(llError, mtWarning, kWriteLockAbandoned, {FWriteLockName});
    });
    return true;
  }
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7PoolError>(), kWriteLockFailed,
                                    {FWriteLockName, SysErrorMessage(ERROR_INVALID_HANDLE)});
}

// Taking the write lock before an item means that a writer still waiting for its turn uses up no
// place in the pool. Borrowers who call LockItem directly do not touch the write lock and are not
// held up by a writer, except for the place it fills.
TPooledItem* TSemaphoreQueueWithWriteLock::WriteLockItem() {
  if (Closed()) RaiseShuttingDown();
  if (!AcquireWriteLock())
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7PoolOverflow>(), kNoWriteLock);
  try {
    return LockItem();
  } catch (...) {
    // Without this the thread would keep the write lock with no item to return, and other writers
    // would time out.
    FWriteLock->Release();
    throw;
  }
}

// The counterpart of WriteLockItem, to be called on the same thread, since a mutex belongs to the
// thread that acquired it. An item from plain LockItem goes back through UnLockItem instead.
void TSemaphoreQueueWithWriteLock::UnLockWriteItem(TPooledItem* pooledItem) {
  if (Destroying()) return;
  // The lock goes first: returning the item may let a waiting destructor free the queue.
  FWriteLock->Release();
  UnLockItem(pooledItem);
}

}  // namespace halyard
