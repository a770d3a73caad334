// The framework's system-log sink.
#include "logging/ebWinEventLogFramework.h"

#include "core/ebRegistrar.h"
namespace halyard {

namespace {
constexpr const char* kFrameworkClassName = "TebWinEventLogFramework";
}  // namespace

void RegisterWinEventLogFramework() {
  // The class is made creatable before the registrar entry that refers to it by name.
  RegisterCreatableObject<TebWinEventLogFramework>(kFrameworkClassName);
  Registrar().RegisterObject("IebLog", kFrameworkClassName, "ANY", TBaseClass::bcebObject);
}

void UnregisterWinEventLogFramework() {
  // The reverse of registration: the entry goes first, so it does not name a class that can no
  // longer be created.
  Registrar().UnRegisterObject("IebLog", kFrameworkClassName, "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass(kFrameworkClassName);
}

}  // namespace halyard
