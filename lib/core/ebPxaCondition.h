// Conditions and condition monitors: threads wait until a predicate on shared state holds, and
// whoever changes the state wakes the threads whose condition now holds.
#pragma once

#include <cstdint>
#include <memory>

#include "core/ebInterface.h"
#include "core/ebPxaSync.h"

namespace halyard {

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

}  // namespace halyard
