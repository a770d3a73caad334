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

// Checks a row of a library's exception table (lib/<lib>/<Lib>Exceptions.def) in its
// Register<Library>.cpp: the class derives from the parent the row names, which matters for the
// rows declared by hand.
#define HALYARD_EXCEPTION_CHECK(Class, Parent, ByName) \
  static_assert(std::is_base_of_v<Parent, Class>, #Class " does not derive from " #Parent);
// The same below lib/util, where the exception factory cannot reach: a `yes` row does not compile.
#define HALYARD_EXCEPTION_CHECK_NOT_BY_NAME(Class, Parent, ByName) \
  HALYARD_EXCEPTION_CHECK(Class, Parent, ByName)                   \
  static_assert(HALYARD_EXCEPTION_NOT_BY_NAME_##ByName, #Class " cannot be made by name here");
#define HALYARD_EXCEPTION_NOT_BY_NAME_no true
