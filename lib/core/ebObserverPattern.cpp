// A thread-safe list of change observers.
#include "core/ebObserverPattern.h"

#include <algorithm>
#include <mutex>

namespace halyard {

namespace {

template <typename T>
void RemoveFirst(std::vector<T>& list, const T& item) {
  auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

// Whether `item` is still listed as often as it was when the notification started, counting the
// entries of it already called: an entry removed meanwhile is not called.
template <typename T>
bool StillListed(const std::vector<T>& list, const T& item, std::size_t seenBefore) {
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), item)) > seenBefore;
}

}  // namespace

void TebObservers::Add(TObserverEvent event) {
  std::lock_guard<TCriticalSection> guard(CS);
  FNotifyList.push_back(event);
}

void TebObservers::Add(TObserverProc proc) {
  std::lock_guard<TCriticalSection> guard(CS);
  FProcList.push_back(proc);
}

void TebObservers::Remove(TObserverEvent event) {
  std::lock_guard<TCriticalSection> guard(CS);
  RemoveFirst(FNotifyList, event);
}

void TebObservers::Remove(TObserverProc proc) {
  std::lock_guard<TCriticalSection> guard(CS);
  RemoveFirst(FProcList, proc);
}

void TebObservers::Notify() {
  std::lock_guard<TCriticalSection> guard(CS);
  // Observers run with the lock held and may change the lists on this thread, so the walk is
  // over copies.
  const std::vector<TObserverEvent> events = FNotifyList;
  for (std::size_t index = 0; index < events.size(); ++index) {
    const TObserverEvent& event = events[index];
    std::size_t calledBefore = std::count(events.begin(), events.begin() + index, event);
    if (event && StillListed(FNotifyList, event, calledBefore)) event(this);
  }
  const std::vector<TObserverProc> procs = FProcList;
  for (std::size_t index = 0; index < procs.size(); ++index) {
    TObserverProc proc = procs[index];
    std::size_t calledBefore = std::count(procs.begin(), procs.begin() + index, proc);
    if (proc && StillListed(FProcList, proc, calledBefore)) proc();
  }
}

}  // namespace halyard
