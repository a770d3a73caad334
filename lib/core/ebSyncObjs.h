// The program's synchronisation layer: waitable kernel objects (events, semaphores, mutexes,
// thread completion) with the Windows wait codes, critical sections and their auto-lock guards,
// wait collections, condition monitors, the locked linked list and queue, and handler threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Thread.h"
#include "core/ebException.h"
#include "core/ebInterface.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Wait codes, time-outs and status codes. The values are those of the Windows wait functions,
// which callers store, compare and decode.

inline constexpr std::uint32_t WAIT_OBJECT_0 = 0;
inline constexpr std::uint32_t WAIT_ABANDONED_0 = 128;
inline constexpr std::uint32_t WAIT_TIMEOUT = 258;
inline constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;
// A time-out that never runs out.
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFF;
// The most handles one wait takes.
inline constexpr std::uint32_t MAXIMUM_WAIT_OBJECTS = 64;

// Status of creating or opening a kernel object.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;

// Misuse of a waitable object or an undecodable wait code.
HALYARD_EXCEPTION_CLASS(EWaitableException, EQDException);
// Access to the data of a list's sentinel node.
HALYARD_EXCEPTION_CLASS(ELinkedListError, EQDException);

// How a wait ended.
enum class TPxaWaitResult {
  pxaSignaled = 0,
  pxaTimeout = 1,
  pxaAbandoned = 2,
  pxaError = 3,
  pxaNoWait = 4,  // no wait has taken place, or nothing was waited on
};

// What a TPxaAutoLock holds.
enum class TWaitClass { wcCriticalSection = 0, wcMutex = 1, wcMutexHandle = 2, wcSemaphore = 3 };

// ---------------------------------------------------------------------------------------------
// Kernel objects and the wait functions

class TKernelObject;  // the state behind a handle; private to ebSyncObjs.cpp

// A reference to a waitable kernel object. Copies refer to the same object, which lives as long
// as any handle to it (or a thread that owns it, for a mutex). A default handle is the invalid
// handle.
class THandle {
 public:
  THandle() = default;
  explicit THandle(std::shared_ptr<TKernelObject> object) : FObject(std::move(object)) {}

  TKernelObject* get() const { return FObject.get(); }
  const std::shared_ptr<TKernelObject>& object() const { return FObject; }
  friend bool operator==(const THandle& a, const THandle& b) { return a.FObject == b.FObject; }

 private:
  std::shared_ptr<TKernelObject> FObject;
};

// True unless the handle is the invalid handle.
bool HandleIsValid(const THandle& handle);

// Creation and opening. Names are shared within the process: creating a name that exists gives
// the existing object with status ERROR_ALREADY_EXISTS (its initial settings are ignored), a name
// held by an object of another kind fails with ERROR_INVALID_HANDLE, and opening a missing name
// fails with ERROR_FILE_NOT_FOUND. A failure returns the invalid handle. An empty name makes an
// unnamed object. Objects shared with other processes are made by the platform layer.
THandle CreateEvent(bool manualReset, bool initialState, const std::string& name,
                    std::uint32_t& status);
THandle OpenEvent(const std::string& name, std::uint32_t& status);
// Fails with ERROR_INVALID_PARAMETER unless 0 <= initialCount <= maximumCount and 0 < maximum.
THandle CreateSemaphore(std::int32_t initialCount, std::int32_t maximumCount,
                        const std::string& name, std::uint32_t& status);
THandle OpenSemaphore(const std::string& name, std::uint32_t& status);
THandle CreateMutex(bool initialOwner, const std::string& name, std::uint32_t& status);
THandle OpenMutex(const std::string& name, std::uint32_t& status);

// State changes; each returns false for an invalid handle or one of another kind.
bool SetEvent(const THandle& event);
bool ResetEvent(const THandle& event);
// Releases the threads waiting now (all of them for a manual-reset event, one for an auto-reset
// event) and leaves the event not signalled.
bool PulseEvent(const THandle& event);
// False, with nothing changed, when the count would pass the maximum or releaseCount < 1.
bool ReleaseSemaphore(const THandle& semaphore, std::int32_t releaseCount,
                      std::int32_t* previousCount = nullptr);
// False unless the calling thread owns the mutex. Ownership is recursive: a thread releases as
// often as it acquired. A thread that ends while owning a mutex abandons it: the next thread to
// acquire it gets WAIT_ABANDONED_0 (plus the index) and owns it.
bool ReleaseMutex(const THandle& mutex);

// Waits for the object and takes it (resets an auto-reset event, counts a semaphore down, owns a
// mutex). Returns WAIT_OBJECT_0, WAIT_ABANDONED_0, WAIT_TIMEOUT, or WAIT_FAILED for an invalid
// handle.
std::uint32_t WaitForSingleObject(const THandle& handle, std::uint32_t milliseconds);
// Waits for any one (the lowest index that is signalled wins; only it is taken) or for all at
// once (all are taken together; WAIT_OBJECT_0, or WAIT_ABANDONED_0 plus the lowest abandoned
// index). WAIT_FAILED for no handles, more than MAXIMUM_WAIT_OBJECTS, an invalid handle, or the
// same object twice in a wait for all.
std::uint32_t WaitForMultipleObjects(std::uint32_t count, const THandle* handles, bool waitAll,
                                     std::uint32_t milliseconds);

// The number of waits under way that include the object (for diagnostics and tests).
std::size_t WaitingCount(const THandle& handle);

// The system's text for a creation status ("The handle is invalid.").
std::string SysErrorMessage(std::uint32_t code);
// Raises EOSError "System Error.  Code: <code>.\n<text>".
[[noreturn]] void RaiseOSError(std::uint32_t code);

// A lock shared with other processes that a mutex takes along with its in-process ownership.
// Both operations run under the kernel lock and must not block. Waits that include a mutex with
// a gate poll it every few milliseconds, since other processes do not wake them.
class IProcessGate {
 public:
  virtual ~IProcessGate() = default;
  // Takes the cross-process lock without waiting; `abandoned` tells that its previous holder
  // ended without giving it back.
  virtual bool TryEnter(bool& abandoned) = 0;
  // Gives the lock back. With `abandoned` the holder thread ended while owning it, and the next
  // holder (in any process) is to be told so.
  virtual void Leave(bool abandoned) = 0;
};
using TProcessGateFactory = std::function<std::unique_ptr<IProcessGate>()>;

// Creates a mutex gated by a cross-process lock, or gives the one this process already made
// under `name` (status ERROR_ALREADY_EXISTS). These names are apart from those of CreateMutex.
// `makeGate` runs only when a new mutex is made; what it raises reaches the caller. An initial
// owner is granted only when the gate can be entered at once.
THandle CreateGatedMutex(bool initialOwner, const std::string& name,
                         const TProcessGateFactory& makeGate, std::uint32_t& status);
// The gated mutex this process made under `name`, or the invalid handle (ERROR_FILE_NOT_FOUND).
THandle OpenGatedMutex(const std::string& name, std::uint32_t& status);

// ---------------------------------------------------------------------------------------------
// Decoding wait codes

bool IsWaitSignaled(std::uint32_t code, std::uint32_t count);
std::uint32_t SignaledIndex(std::uint32_t code);
bool IsWaitAbandoned(std::uint32_t code, std::uint32_t count);
std::uint32_t AbandonedWaitIndex(std::uint32_t code);
bool IsWaitTimeout(std::uint32_t code);
bool IsWaitFailed(std::uint32_t code);
// The class of a wait code for `count` handles. Raises EWaitableException "Invalid Call to
// GetWaitResult - no waits have occurred, WaitResult=<code>" for a code outside every range.
TPxaWaitResult WaitCodeToResult(std::uint32_t code, std::uint32_t count);

// ---------------------------------------------------------------------------------------------
// The class library's critical section and the program's object wrappers

// The class library's critical section: re-entrant for the thread that holds it.
class TCriticalSection {
 public:
  void Acquire() { FMutex.lock(); }
  void Release() { FMutex.unlock(); }
  void Enter() { FMutex.lock(); }
  void Leave() { FMutex.unlock(); }
  bool TryEnter() { return FMutex.try_lock(); }
  // For std::lock_guard and friends.
  void lock() { FMutex.lock(); }
  void unlock() { FMutex.unlock(); }

 private:
  std::recursive_mutex FMutex;
};

// Root of the synchronisation classes, with the class functions that classify wait codes.
class TPxaSyncClass : public TObject {
 public:
  // Signalled, then time-out, then abandoned are tested; anything else is pxaError (never an
  // exception), and a count of 0 is not special.
  static TPxaWaitResult WaitResult(std::uint32_t waitValue, std::uint32_t handleCount);
  static std::uint32_t SucceededIndex(std::uint32_t waitValue) { return waitValue; }
  static std::uint32_t AbandonedIndex(std::uint32_t waitValue) { return waitValue - 128; }
};

// Anything with a handle that a wait can include.
class TPxaWaitableObject : public TPxaSyncClass {
 public:
  virtual const THandle& Handle() const = 0;
  virtual std::uint32_t dwStatus() const = 0;
};

// A kernel object held through its handle; the handle is dropped on destruction.
class TPxaKernel : public TPxaWaitableObject {
 public:
  TPxaKernel() = default;
  TPxaKernel(const TPxaKernel&) = delete;
  TPxaKernel& operator=(const TPxaKernel&) = delete;
  ~TPxaKernel() override;

  const THandle& Handle() const override { return FHandle; }
  // 0 for a new or opened object, ERROR_ALREADY_EXISTS when a create found the name taken.
  std::uint32_t dwStatus() const override { return FdwStatus; }

  // The raw wait codes of WaitForSingleObject and WaitForMultipleObjects; never raise.
  std::uint32_t Wait(std::uint32_t milliseconds) const;
  // Waits on this object (index 0) followed by `objects` in order.
  std::uint32_t WaitforMultiple(const std::vector<const TPxaWaitableObject*>& objects,
                                bool waitForAll, std::uint32_t milliseconds) const;
  // Code 0 means this object, 1 the other.
  std::uint32_t WaitforTwo(const TPxaWaitableObject& other, bool waitForAll,
                           std::uint32_t milliseconds) const;

 protected:
  // Keeps the outcome of a creation or opening; raises the system error unless the status is
  // 0 or ERROR_ALREADY_EXISTS.
  void SetCreated(THandle handle, std::uint32_t status);
  // Asserts that a handle is held, naming this unit.
  void CheckHandle() const;

 private:
  THandle FHandle;
  std::uint32_t FdwStatus = ERROR_INVALID_HANDLE;
};

// A recursive mutex, owned by the thread that acquired it.
class TPxaMutex : public TPxaKernel {
 public:
  TPxaMutex(bool initialOwner, const std::string& name = "");
  // Opens an existing named mutex; raises the system error when there is none.
  static std::unique_ptr<TPxaMutex> CreateExisting(const std::string& name);
  // False when the calling thread does not own the mutex.
  bool Release();

 protected:
  // For CreateExisting and subclasses that make their handle themselves (SetCreated).
  TPxaMutex() = default;
};

// A counting semaphore, with the wait time and message an auto-lock guard uses.
class TPxaSemaphore : public TPxaKernel {
 public:
  TPxaSemaphore(std::int32_t initialCount, std::int32_t maximumCount, const std::string& name = "");
  static std::unique_ptr<TPxaSemaphore> CreateExisting(const std::string& name);

  // The previous count is set only when the release succeeded.
  bool Release(std::int32_t releaseCount, std::int32_t& previousCount);
  bool Release(std::int32_t releaseCount = 1);

  std::uint32_t DefaultWaitTime() const { return FDefaultWaitTime; }
  void SetDefaultWaitTime(std::uint32_t value) { FDefaultWaitTime = value; }
  const std::string& WaitErrorMessage() const { return FWaitErrorMessage; }
  void SetWaitErrorMessage(const std::string& value) { FWaitErrorMessage = value; }

 private:
  TPxaSemaphore() = default;

  std::uint32_t FDefaultWaitTime = INFINITE;
  std::string FWaitErrorMessage = "Wait failed on Semaphore";
};

// An event, manual- or auto-reset.
class TPxaEvent : public TPxaKernel {
 public:
  TPxaEvent(bool manualReset, bool initialState, const std::string& name = "");
  static std::unique_ptr<TPxaEvent> CreateExisting(const std::string& name);

  bool Signal();
  bool Reset();
  bool Pulse();

 private:
  TPxaEvent() = default;
};

// The everyday lock: a critical section, re-entrant for its owning thread.
class TPxaCriticalSection : public TPxaSyncClass {
 public:
  void Enter() { FCS.Enter(); }
  void Leave() { FCS.Leave(); }
  TCriticalSection& CS() { return FCS; }

 private:
  TCriticalSection FCS;
};

// A lock held for as long as any reference to the guard exists. A guard on a critical section or
// a mutex must be dropped by the thread that took it; a semaphore guard may be dropped anywhere.
class TPxaAutoLock : public TebInterfacedObject {
 public:
  // Waits for the mutex without limit; the wait's result is not examined.
  explicit TPxaAutoLock(TPxaMutex& mutex);
  explicit TPxaAutoLock(const THandle& mutexHandle);
  explicit TPxaAutoLock(TCriticalSection& cs);
  explicit TPxaAutoLock(TPxaCriticalSection& cs);
  // Waits DefaultWaitTime; any result but WAIT_OBJECT_0 raises EWaitableException with the
  // semaphore's WaitErrorMessage, and nothing is then held.
  explicit TPxaAutoLock(TPxaSemaphore& semaphore);
  ~TPxaAutoLock() override;

  TWaitClass WaitClass() const { return FWaitClass; }

 private:
  TWaitClass FWaitClass;
  THandle FHandle;
  void* FWaitObject = nullptr;  // the critical section or semaphore, not owned
};

// Takes the critical section and returns the guard that holds it; keep the reference in a local
// for the span to protect.
TRef<IInterface> AutoLock(TPxaCriticalSection& cs);
TRef<IInterface> AutoLock(TCriticalSection& cs);

// A thread whose handle is signalled once it has finished (after Execute and OnTerminate), so
// that waits can include it. A subclass that overrides DoTerminate calls this class's version.
class TWaitableThread : public TThread {
 public:
  explicit TWaitableThread(bool createSuspended);
  const THandle& Handle() const { return FHandle; }

 protected:
  void DoTerminate() override;

 private:
  THandle FHandle;
};

// Up to 64 handles waited on together, optionally owning the threads whose handles it holds.
// One thread builds a collection and waits on it; it is not locked.
class TPxaWaitableCollection : public TObject {
 public:
  TPxaWaitableCollection();
  ~TPxaWaitableCollection() override;
  TPxaWaitableCollection(const TPxaWaitableCollection&) = delete;
  TPxaWaitableCollection& operator=(const TPxaWaitableCollection&) = delete;

  std::int32_t Count() const { return FCount; }
  TPxaWaitResult WaitResult() const { return GetWaitResult(); }
  const THandle& Handles(int index) const { return FHandles.at(index); }

  // Each returns false, and adds nothing, when 64 handles are held already.
  bool AddHandle(const THandle& handle);
  bool AddObject(const TPxaWaitableObject& waitableObject);
  bool AddThread(const TWaitableThread& thread);
  // The collection frees the thread from now on. Raises Exception "Can currenly only handle 64
  // threads" when full; asserts that the thread is given and does not free itself.
  void AddThreadOwned(TWaitableThread* thread);
  // Appends the other's handles in order and stops at the first that does not fit; returns the
  // last add's result (true for an empty source).
  bool AddCollection(const TPxaWaitableCollection& other);
  // Takes the source's count and handles (not its threads).
  void Assign(const TPxaWaitableCollection& source);

  // Waits for all or any of the handles and returns the raw code (WAIT_FAILED with no handles).
  // When owned threads are held and the wait ended signalled, they are freed (each is asked to
  // stop and waited for); their handles stay.
  std::uint32_t Wait(bool waitAll, std::uint32_t milliseconds);
  // The class of the stored code; pxaNoWait before the first wait or with no handles. Raises
  // EWaitableException "Invalid Call to Collection WaitResult - no waits have occurred" for a
  // code outside every range.
  TPxaWaitResult GetWaitResult() const;
  // The stored code; asserts that the last wait ended signalled.
  std::uint32_t Succeeded_Position() const;
  std::uint32_t Abandoned_Position() const { return FWaitResult - 128; }

  // Count 0, every position the invalid handle, owned threads freed.
  void Clear();
  // Asks every owned thread to stop; does not wait.
  void TerminateAll();

 private:
  void FreeOwnedThreads();

  std::int32_t FCount = 0;
  std::array<THandle, MAXIMUM_WAIT_OBJECTS> FHandles;
  std::uint32_t FWaitResult = 0xFFFFFFFE;  // not waited yet
  std::vector<std::unique_ptr<TWaitableThread>> FObjectList;
};

// ---------------------------------------------------------------------------------------------
// Conditions and condition monitors

// A predicate on a monitor's shared state, with the event its waiting thread sleeps on.
class IPxaCondition : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{07590AE3-4097-45AD-B7EC-FEF0F5903EEB}";
  // Is the predicate true now; called only by the thread that holds the monitor.
  virtual bool Condition() = 0;
  virtual void SignalEvent() = 0;
  virtual void WaitForEvent() = 0;
  virtual std::int32_t GetPriority() = 0;
  virtual void SetPriority(std::int32_t value) = 0;
};

// Base of the program's conditions; subclasses give Condition.
class TPxaCondition : public TebInterfacedObject, public virtual IPxaCondition {
 public:
  TPxaCondition();
  ~TPxaCondition() override;

  // Raises Exception "You must override Condition.Condition and not call inherited".
  bool Condition() override;
  void SignalEvent() override;
  // Waits without limit; the monitor hands the lock over by signalling.
  void WaitForEvent() override;
  std::int32_t GetPriority() override { return FPriority; }
  void SetPriority(std::int32_t value) override { FPriority = value; }

 private:
  TPxaEvent FEvent{false, false};
  std::int32_t FPriority = 0;
};

// A node of the monitor's circular, doubly linked lists; a new node is linked to itself.
class TpxaConditionNode : public TObject {
 public:
  TpxaConditionNode() : FNext(this), FPrevious(this) {}
  virtual TRef<IPxaCondition> GetCondition() const = 0;
  virtual void SetCondition(TRef<IPxaCondition> condition) = 0;
  virtual bool IsMaster() const { return false; }
  // True when this node's condition has a lower priority than `thanACondition`.
  bool IsLowerPriority(IPxaCondition& thanACondition) const;

  TpxaConditionNode* FNext;
  TpxaConditionNode* FPrevious;
};

// The sentinel of a list; its condition may not be read or written.
class TPxaConditionSentinal : public TpxaConditionNode {
 public:
  // Both raise ELinkedListError "Accessing data on sentinal Node".
  TRef<IPxaCondition> GetCondition() const override;
  void SetCondition(TRef<IPxaCondition> condition) override;
  bool IsMaster() const override { return true; }
};

// A node that carries a waiting condition.
class TPxaConditionNodeData : public TpxaConditionNode {
 public:
  TRef<IPxaCondition> GetCondition() const override { return FCondition; }
  void SetCondition(TRef<IPxaCondition> condition) override { FCondition = std::move(condition); }

 private:
  TRef<IPxaCondition> FCondition;
};

// Lets threads wait, inside one lock, until a predicate on the shared state is true; the lock is
// handed directly to the waiter chosen. The lock is a binary semaphore and is not re-entrant.
// Every thread that holds it (by Enter or by being handed it) ends with exactly one Leave.
// Destroy a monitor only when no thread is inside or waiting.
class TPxaConditionMonitor : public TebInterfacedObject {
 public:
  TPxaConditionMonitor();
  ~TPxaConditionMonitor() override;

  virtual void Enter();
  // Hands the lock to the first waiting condition (highest priority, then arrival) that is true,
  // or releases it.
  virtual void Leave();
  // Called holding the lock; returns, holding it again, once `condition` is true. Always true.
  virtual bool WaitForCondition(const TRef<IPxaCondition>& condition);

  // The number of waiting-list nodes made so far (they are recycled, never freed before the
  // monitor).
  int NodesAllocated() const { return FNodesAllocated; }

 private:
  void HandOff();

  TPxaConditionSentinal FMasterNode;  // waiting conditions, by descending priority
  TPxaConditionSentinal FFreenode;    // spare nodes
  std::unique_ptr<TPxaSemaphore> FcsMutex;
  int FNodesAllocated = 0;
};

// ---------------------------------------------------------------------------------------------
// Linked list, queue and handler thread

// A node of the linked list; a new node is linked to itself.
class TPxaLinkedListBaseNode : public TObject {
 public:
  TPxaLinkedListBaseNode() : FNext(this), FPrevious(this) {}
  virtual void* GetData() const = 0;
  virtual void SetData(void* data) = 0;

  TPxaLinkedListBaseNode* FNext;
  TPxaLinkedListBaseNode* FPrevious;
};

// The sentinel of a list: raises ELinkedListError "Should not happen on sentinal node".
class TPxaSentinalNode : public TPxaLinkedListBaseNode {
 public:
  void* GetData() const override;
  void SetData(void* data) override;
};

// A node with a data pointer that the list neither owns nor frees.
class TPxaDataNode : public TPxaLinkedListBaseNode {
 public:
  void* GetData() const override { return FData; }
  void SetData(void* data) override { FData = data; }

 private:
  void* FData = nullptr;
};

// The comparison Remove uses: does the node's data match what the caller looks for.
using TPxaListEquals = std::function<bool(void* thisOne, void* nodeData)>;

// A locked doubly linked list of untyped pointers whose readers wait for data with a time-out
// and an optional interrupt event. Nodes are recycled through a spare list. Destroy it only when
// no reader is waiting; data still in it is dropped, not freed.
class TPxaLinkedList : public TObject {
 public:
  TPxaLinkedList();
  ~TPxaLinkedList() override;
  TPxaLinkedList(const TPxaLinkedList&) = delete;
  TPxaLinkedList& operator=(const TPxaLinkedList&) = delete;

  bool PutonHeadofList(void* data);
  bool PutonTailofList(void* data);
  // Waits up to `timeout` ms (INFINITE allowed) for data. A signal of `interrupt` ends the wait
  // (it wins over data, being the first handle of the wait). True with `data` set, or false with
  // `data` untouched. Several readers may wait at once: one that wakes to find the list emptied
  // by another waits again for the rest of its time.
  bool GetFromHeadofList(void*& data, std::uint32_t timeout, TPxaEvent* interrupt = nullptr);
  bool GetFromTailofList(void*& data, std::uint32_t timeout, TPxaEvent* interrupt = nullptr);
  // Removes the first node from the head whose data `equals(thisOne, data)` accepts.
  bool Remove(void* thisOne, const TPxaListEquals& equals, void*& data);
  std::int32_t Count();
  // Nodes made so far, in the data and spare lists together.
  int NodesAllocated() const { return FNodesAllocated; }
  // Readers waiting for data now (for diagnostics and tests).
  std::size_t WaitingReaders() const { return WaitingCount(FNotEmpty.Handle()); }

 private:
  bool Take(bool fromHead, void*& data, std::uint32_t timeout, TPxaEvent* interrupt);
  bool Insert(bool atHead, void* data);
  TPxaLinkedListBaseNode* NewNode();
  void RecycleNode(TPxaLinkedListBaseNode* node);

  TPxaSentinalNode FMasterNode;
  TPxaSentinalNode FFreenode;
  TCriticalSection FCritSec;
  TPxaEvent FNotEmpty{true, false};  // signalled while the list holds data
  std::int32_t Fcount = 0;
  int FNodesAllocated = 0;
};

// A first-in first-out queue over the linked list.
class TPxaQueue : public TObject {
 public:
  bool Put(void* data) { return FList.PutonTailofList(data); }
  bool Get(void*& data, std::uint32_t timeout, TPxaEvent* interrupt = nullptr) {
    return FList.GetFromHeadofList(data, timeout, interrupt);
  }
  std::int32_t Count() { return FList.Count(); }

 private:
  TPxaLinkedList FList;
};

class TPxaThread;

// A work object that runs on a TPxaThread.
class IPxaThreadHandler : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{84D087B2-437E-49AA-9817-601A15C4ECA6}";
  virtual void ExecuteInThread(TPxaThread& thread) = 0;
  virtual std::string MyClassname() = 0;
};

// Base of the work objects; subclasses do their work in ExecuteInThread and watch the thread's
// Terminated flag.
class TPxaThreadHandler : public TebInterfacedObject, public virtual IPxaThreadHandler {
 public:
  std::string MyClassname() override { return TebInterfacedObject::MyClassname(); }
  void ExecuteInThread(TPxaThread& thread) override = 0;
};

// A thread that runs one work object. An exception from the handler ends the thread (it is kept
// as the thread's FatalException).
class TPxaThread : public TWaitableThread {
 public:
  // Keeps a reference to the handler; start the thread with AfterConstruction (or Start when
  // created suspended). CreateThread does both.
  TPxaThread(TRef<IPxaThreadHandler> handler, bool createSuspended);
  static TPxaThread* CreateThread(TRef<IPxaThreadHandler> handler, bool createSuspended);
  // Asks a running thread to stop and waits for it before the handler is dropped.
  ~TPxaThread() override;

  const TRef<IPxaThreadHandler>& Handler() const { return FHandler; }

 protected:
  void Execute() override;

 private:
  TRef<IPxaThreadHandler> FHandler;
};

}  // namespace halyard
