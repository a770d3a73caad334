// Keeps a library's Register<Library>() idempotent and its Unregister<Library>() undoable.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>

namespace halyard {

// Register runs its action unless the library is registered already in this registration round;
// Unregister runs its action only after a Register (of any round), so a test may unregister and
// register again. An action that raises leaves the state as it was.
class TLibraryRegistration {
 public:
  void Register(const std::function<void()>& action);
  void Unregister(const std::function<void()>& action);
  bool Registered() const;

 private:
  bool RegisteredLocked() const;

  mutable std::mutex FLock;
  bool FRegistered = false;
  std::uint64_t FRound = 0;
};

// Starts a new registration round: FinalizeFramework and FinalizeRegistrar call it when they
// clear the framework's procedures or the registrar, so each library registers again on its
// next Register<Library>() call.
void StartNewRegistrationRound();

}  // namespace halyard
