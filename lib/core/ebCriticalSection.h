// The class library's critical section: a lock re-entrant for the thread that holds it.
#pragma once

#include <mutex>

namespace halyard {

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

}  // namespace halyard
