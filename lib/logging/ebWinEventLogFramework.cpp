// The framework's system-log sink.
#include "logging/ebWinEventLogFramework.h"

#include "core/ebRegistrar.h"
namespace halyard {

namespace {
constexpr const char* kClassName = "TebWinEventLogFramework";
}  // namespace

void RegisterWinEventLogFramework() {
  RegisterCreatableObject<TebWinEventLogFramework>(kClassName);
  Registrar().RegisterObject("IebLog", kClassName, "ANY", TBaseClass::bcebObject);
}

void UnregisterWinEventLogFramework() {
  Registrar().UnRegisterObject("IebLog", kClassName, "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass(kClassName);
}

}  // namespace halyard
