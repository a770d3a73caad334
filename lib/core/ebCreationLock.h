// The creation lock that guards lazily made singletons.
#pragma once

#include <atomic>
#include <cstdint>

namespace halyard {

// Guards the lazy, one-time creation of a singleton: free, held by one thread, or shut down (no
// further creation). A zero-initialised lock is free.
//   if (!member) { lock.Enter(); try { if (!member) member = Make(); } catch (...) { lock.Leave();
//   throw; } lock.Leave(); }
struct TebCreationLock {
  std::atomic<std::int32_t> _state{0};   // 0 free, 1 held, 2 shut down
  std::atomic<std::uint32_t> _owner{0};  // thread id of the holder, 0 when free

  // Takes the lock, waiting for another holder. Re-entry by the holder is a fatal programming
  // error; a shut-down lock raises ECreationLockError "singleton is shut down.".
  void Enter();
  void Leave();
  // Turns "held" into "shut down" and returns the old state; raises on a free lock.
  std::int32_t Shutdown();
};

// Enter on construction; Leave on destruction unless the holder shut the lock down meanwhile.
class TCreationLockGuard {
 public:
  explicit TCreationLockGuard(TebCreationLock& lock) : FLock(lock) { FLock.Enter(); }
  ~TCreationLockGuard();
  TCreationLockGuard(const TCreationLockGuard&) = delete;
  TCreationLockGuard& operator=(const TCreationLockGuard&) = delete;

 private:
  TebCreationLock& FLock;
};

}  // namespace halyard
