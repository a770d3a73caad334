#include "core/LibraryRegistration.h"

#include <atomic>

namespace halyard {

namespace {

std::atomic<std::uint64_t>& Round() {
  static std::atomic<std::uint64_t> round{1};
  return round;
}

}  // namespace

void StartNewRegistrationRound() {
  ++Round();
}

bool TLibraryRegistration::RegisteredLocked() const {
  return FRegistered && FRound == Round().load();
}

void TLibraryRegistration::Register(const std::function<void()>& action) {
  std::lock_guard<std::mutex> guard(FLock);
  if (RegisteredLocked()) return;
  std::uint64_t round = Round().load();
  action();
  FRegistered = true;
  FRound = round;
}

void TLibraryRegistration::Unregister(const std::function<void()>& action) {
  std::lock_guard<std::mutex> guard(FLock);
  // A registration of an earlier round is undone too: its registrar entries may still be there.
  if (!FRegistered) return;
  action();
  FRegistered = false;
}

bool TLibraryRegistration::Registered() const {
  std::lock_guard<std::mutex> guard(FLock);
  return RegisteredLocked();
}

}  // namespace halyard
