// Locks named by text: a thread locks a name, other threads that ask for the same name wait until
// it is free, and locks on other names proceed. Built on the condition monitor.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/StrCase.h"
#include "core/ebPxaCondition.h"

namespace halyard {

class TStringList;

// Holding a reference holds the lock; dropping the last one unlocks (on the dropping thread,
// which must be the thread that locked).
class IAutoResourceLock : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{BF95348E-F3A5-42BD-A2C9-B55277389E8B}";
};

// A lock manager whose locks are named by text (compared without regard to case). Locks are
// owned by the locking thread and re-entrant for it.
class IResourceLock : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{1B132D11-0B2B-47D0-A81C-209B5201A4CB}";
  virtual TRef<IAutoResourceLock> AutoLockResource(const std::string& resourceName) = 0;
  // Replaces the list's content with the locked names, in sorted order.
  virtual void CurrentLocks(TStringList& locks) = 0;
  // Returns when the calling thread holds the lock (again). Raises EStringMonitor_Shutdown
  // "Resource not locked, shutting down." when the manager is or becomes shut down.
  virtual void LockResource(const std::string& resourceName) = 0;
  // Wakes every waiter (they raise) and refuses later locks; unlocking stays possible.
  virtual void Shutdown() = 0;
  // Undoes one LockResource of the calling thread.
  virtual void UnLockResource(const std::string& resourceName) = 0;
};

// One locked name: its owner thread and lock depth.
class TStringResource : public TObject {
 public:
  TStringResource(const std::string& resourceName, std::uint32_t threadID)
      : FResourceName(resourceName), FThreadID(threadID) {}
  void IncCount() { ++FCount; }
  void DecCount() { --FCount; }
  std::int32_t Count() const { return FCount; }
  const std::string& ResourceName() const { return FResourceName; }
  std::uint32_t ThreadID() const { return FThreadID; }

 private:
  std::int32_t FCount = 1;
  std::string FResourceName;
  std::uint32_t FThreadID;
};

// The string-keyed lock manager. Hold it through a TRef: its guards keep references to it. A
// thread must not call its operations while it holds the monitor itself.
class TebStringMonitor : public TPxaConditionMonitor, public virtual IResourceLock {
 public:
  TebStringMonitor();
  // Shuts down, then frees the remaining lock records.
  ~TebStringMonitor() override;

  TRef<IAutoResourceLock> AutoLockResource(const std::string& resourceName) override;
  void CurrentLocks(TStringList& locks) override;
  void LockResource(const std::string& resourceName) override;
  void Shutdown() override;
  void UnLockResource(const std::string& resourceName) override;

  // These read without taking the monitor; they are called while it is held.
  bool IsResourceLocked(const std::string& resourceName) const;
  bool IsResourceLockedByAnotherThread(const std::string& resourceName) const;
  bool IsShutdown() const { return FIsShutdown; }

 private:
  std::map<std::string, std::unique_ptr<TStringResource>, TextLess> FResourceList;
  bool FIsShutdown = false;
};

// The condition that a name is free, or that the monitor is shut down.
class TCondition_StringLockisClearOrShutdown : public TPxaCondition {
 public:
  // The monitor is not counted: the condition lives only while its locker waits inside it.
  TCondition_StringLockisClearOrShutdown(TebStringMonitor& monitor, const std::string& key)
      : FKey(key), FStringMonitor(monitor) {}
  bool Condition() override;

 private:
  std::string FKey;
  TebStringMonitor& FStringMonitor;
};

// The guard AutoLockResource returns: locks on creation, unlocks when the last reference goes.
class TAutoResourceLock : public TebInterfacedObject, public virtual IAutoResourceLock {
 public:
  // Raises what LockResource raises; the guard then does not exist and nothing is unlocked.
  TAutoResourceLock(TRef<IResourceLock> resourceLock, const std::string& resourceName);
  ~TAutoResourceLock() override;

 private:
  TRef<IResourceLock> FResourceLock;
  std::string FResourceName;
};

}  // namespace halyard
