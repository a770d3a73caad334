// A thread-safe list of change observers (event methods and plain procedures) that one
// notification calls in turn.
#pragma once

#include <vector>

#include "core/ebCriticalSection.h"
#include "core/ebInterface.h"

namespace halyard {

// An event method: the code to run and the object it runs on; two are equal when both match.
struct TObserverEvent {
  using TCode = void (*)(void* self, TObject* sender);
  TCode Code = nullptr;
  void* Data = nullptr;

  explicit operator bool() const { return Code != nullptr; }
  void operator()(TObject* sender) const { Code(Data, sender); }
  friend bool operator==(const TObserverEvent& a, const TObserverEvent& b) = default;
};

// The event that calls `object->*Method(sender)`.
template <auto Method, class C>
TObserverEvent MakeObserverEvent(C* object) {
  return TObserverEvent{
      [](void* self, TObject* sender) { (static_cast<C*>(self)->*Method)(sender); }, object};
}

// A plain procedure without arguments.
using TObserverProc = void (*)();

// A list of observers that are all called by one notification.
class IebObservers : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{640A154A-F840-494E-8493-E4E2B846CEDB}";
  virtual void Add(TObserverEvent event) = 0;
  virtual void Add(TObserverProc proc) = 0;
  // Removes the first equal entry; nothing when there is none.
  virtual void Remove(TObserverEvent event) = 0;
  virtual void Remove(TObserverProc proc) = 0;
  // Calls every event (the list as sender), then every procedure, each in order of addition.
  virtual void Notify() = 0;
};

// The observer list. Changes and notifications are serialised by a re-entrant lock that is held
// while observers run; an observer may add or remove observers during a notification (one that
// is removed before its turn is not called, one that is added waits for the next notification).
class TebObservers : public TebInterfacedObject, public virtual IebObservers {
 public:
  void Add(TObserverEvent event) override;
  void Add(TObserverProc proc) override;
  void Remove(TObserverEvent event) override;
  void Remove(TObserverProc proc) override;
  void Notify() override;

 private:
  TCriticalSection CS;
  std::vector<TObserverEvent> FNotifyList;
  std::vector<TObserverProc> FProcList;
};

}  // namespace halyard
