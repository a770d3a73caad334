// The program's object wrappers over the kernel objects: mutex, semaphore, event and critical
// section classes, the auto-lock guard, threads that can be waited on, and wait collections.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Thread.h"
#include "core/ebCriticalSection.h"
#include "core/ebInterface.h"
#include "core/ebKernelObjects.h"

namespace halyard {

// What a TPxaAutoLock holds.
enum class TWaitClass { wcCriticalSection = 0, wcMutex = 1, wcMutexHandle = 2, wcSemaphore = 3 };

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

}  // namespace halyard
