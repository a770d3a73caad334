// Locks named by text, built on the condition monitor: a thread that finds a name locked by
// another thread waits on the condition that the name is free or the monitor is shut down.
#include "core/ebStringLock.h"

#include "core/StringList.h"

namespace halyard {

namespace {

constexpr const char* kShuttingDown = "Resource not locked, shutting down.";

// Leaves the monitor on every way out of an operation, raising ones included.
class TMonitorSection {
 public:
  explicit TMonitorSection(TPxaConditionMonitor& monitor) : FMonitor(monitor) { FMonitor.Enter(); }
  ~TMonitorSection() { FMonitor.Leave(); }
  TMonitorSection(const TMonitorSection&) = delete;
  TMonitorSection& operator=(const TMonitorSection&) = delete;

 private:
  TPxaConditionMonitor& FMonitor;
};

}  // namespace

bool TCondition_StringLockisClearOrShutdown::Condition() {
  return FStringMonitor.IsShutdown() || !FStringMonitor.IsResourceLocked(FKey);
}

TebStringMonitor::TebStringMonitor() = default;

TebStringMonitor::~TebStringMonitor() {
  Shutdown();
  FResourceList.clear();
}

bool TebStringMonitor::IsResourceLocked(const std::string& resourceName) const {
  return FResourceList.find(resourceName) != FResourceList.end();
}

bool TebStringMonitor::IsResourceLockedByAnotherThread(const std::string& resourceName) const {
  auto found = FResourceList.find(resourceName);
  return found != FResourceList.end() && found->second->ThreadID() != CurrentThreadId();
}

void TebStringMonitor::LockResource(const std::string& resourceName) {
  TMonitorSection section(*this);
  if (FIsShutdown) throw EStringMonitor_Shutdown(kShuttingDown);
  if (IsResourceLockedByAnotherThread(resourceName))
    WaitForCondition(MakeRef<TCondition_StringLockisClearOrShutdown>(*this, resourceName));
  if (FIsShutdown) throw EStringMonitor_Shutdown(kShuttingDown);
  auto found = FResourceList.find(resourceName);
  if (found == FResourceList.end()) {
    FResourceList.emplace(resourceName,
                          std::make_unique<TStringResource>(resourceName, CurrentThreadId()));
  } else if (found->second->ThreadID() == CurrentThreadId()) {
    found->second->IncCount();
  } else {
    throw EStringMonitor(ClassName() + ": Invalid state");
  }
}

void TebStringMonitor::UnLockResource(const std::string& resourceName) {
  TMonitorSection section(*this);
  auto found = FResourceList.find(resourceName);
  if (found == FResourceList.end())
    throw EStringMonitor_StringResourceDoesNotExist(
        "StringLock usage error: \"" + resourceName +
        "\" attempt to unlock resource that has not been locked");
  if (found->second->ThreadID() != CurrentThreadId())
    throw EStringMonitor_RemoveResourceFromWrongThread(
        "StringLock usage error: Attempt to releasing resource \"" + resourceName +
        "\" from another thread");
  found->second->DecCount();
  if (found->second->Count() == 0) FResourceList.erase(found);
}

void TebStringMonitor::Shutdown() {
  // Leaving wakes one waiter; it raises, and its own Leave wakes the next.
  TMonitorSection section(*this);
  FIsShutdown = true;
}

void TebStringMonitor::CurrentLocks(TStringList& locks) {
  TMonitorSection section(*this);
  locks.Clear();
  for (const auto& entry : FResourceList) locks.Add(entry.first);
}

TRef<IAutoResourceLock> TebStringMonitor::AutoLockResource(const std::string& resourceName) {
  return MakeRef<TAutoResourceLock>(TRef<IResourceLock>(this), resourceName);
}

TAutoResourceLock::TAutoResourceLock(TRef<IResourceLock> resourceLock,
                                     const std::string& resourceName)
    : FResourceLock(std::move(resourceLock)), FResourceName(resourceName) {
  FResourceLock->LockResource(FResourceName);
}

TAutoResourceLock::~TAutoResourceLock() {
  try {
    FResourceLock->UnLockResource(FResourceName);
  } catch (...) {
    // A guard dropped on the wrong thread cannot unlock; a destructor does not raise.
  }
}

}  // namespace halyard
