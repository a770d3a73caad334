#include "login/RegisterLogin.h"

#include "core/LibraryRegistration.h"
#include "core/ebRegistrar.h"
#include "login/LoginPGP.h"
#include "login/LoginTcp.h"
#include "security/RegisterSecurity.h"

namespace halyard {

namespace {

TLibraryRegistration gRegistration;

struct TKind {
  const char* ClassName;
  const char* Mode;
};
constexpr TKind kKinds[] = {{"TLoginTCP", "RUNTIME"}, {"TLoginPGP", "PGP"}};

}  // namespace

void RegisterLogin() {
  RegisterSecurity();
  gRegistration.Register([] {
    RegisterCreatableObject<TLoginTcp>(kKinds[0].ClassName);
    RegisterCreatableObject<TLoginPGP>(kKinds[1].ClassName);
    for (const TKind& kind : kKinds)
      Registrar().RegisterObject("IebLogin", kind.ClassName, kind.Mode, TBaseClass::bcebObject);
  });
}

void UnregisterLogin() {
  gRegistration.Unregister([] {
    for (const TKind& kind : kKinds) {
      Registrar().UnRegisterObject("IebLogin", kind.ClassName, kind.Mode, TBaseClass::bcebObject);
      UnregisterCreatableClass(kind.ClassName);
    }
  });
}

}  // namespace halyard
