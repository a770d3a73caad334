// The framework's log.
#include "logging/ebMultiLogFramework.h"

#include "core/ebRegistrar.h"
#include "logging/ebCSDirectLogFramework.h"
#include "logging/ebWinEventLogFramework.h"

namespace halyard {

namespace {
// Gathers the sinks registered for "IebLog" into one log object, and enters the log classes in the
// registrar, with teardown in the reverse order.
constexpr const char* kMultiLogClassName = "TMultiLogFramework";
constexpr const char* kNothingToLogWith = "Nothing to implement logging with";
}  // namespace

TMultiLogFramework::TMultiLogFramework() {
  // This class itself is registered under "MULTI", not "ANY"; under "ANY" the constructor would
  // ask for another instance of itself and recurse.
  TInterfaceList sinks = Registrar().CreateObjects("IebLog", "ANY", false);
  // Raised before the first AddLogger, so a finished object holds at least one sink.
  if (sinks.empty()) throw Exception(kNothingToLogWith);
  for (const TRef<IInterface>& sink : sinks) AddLogger(Supports<IebLog>(sink));
}

void RegisterMultiLogFramework() {
  RegisterCreatableObject<TMultiLogFramework>(kMultiLogClassName);
  Registrar().RegisterObject("IebLog", kMultiLogClassName, "MULTI", TBaseClass::bcebObject);
}

void UnregisterMultiLogFramework() {
  Registrar().UnRegisterObject("IebLog", kMultiLogClassName, "MULTI", TBaseClass::bcebObject);
  UnregisterCreatableClass(kMultiLogClassName);
}

void RegisterLoggingClasses() {
  RegisterMultiLogFramework();
  RegisterWinEventLogFramework();
  RegisterCSLogFramework();
}

void UnregisterLoggingClasses() {
  UnregisterCSLogFramework();
  UnregisterWinEventLogFramework();
  UnregisterMultiLogFramework();
}

}  // namespace halyard
