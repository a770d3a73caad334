// Registration of the framework's user-interface services.
#include "ui/ebUiServices.h"

#include "core/ebInterface.h"
#include "ui/ebHTMLHelp.h"
#include "ui/ebPopup2.h"
#include "ui/ebfilefinder.h"
#include "ui/ebresource2.h"

namespace halyard {

namespace {

const char* const kMode = "ANY";

struct TUiService {
  const char* InterfaceName;
  const char* ClassName;
  TBaseClass BaseClass;
};

// Class names compare without regard to case, so "TebFileFinder" names Tebfilefinder.
constexpr TUiService kServices[] = {
    {"IebPopup", "TebPopup2", TBaseClass::bcebObject},
    {"IebResource", "TdmResource", TBaseClass::bcComponent},
    {"IProvideHelp", "TebHTMLHelp", TBaseClass::bcebObject},
    {"IebFileFinder", "TebFileFinder", TBaseClass::bcComponent},
};

}  // namespace

void RegisterUiServices() {
  RegisterCreatableObject<TebPopup2>("TebPopup2");
  RegisterCreatableComponent<TdmResource>("TdmResource");
  RegisterCreatableObject<TebHTMLHelp>("TebHTMLHelp");
  RegisterCreatableComponent<Tebfilefinder>("TebFileFinder");
  for (const TUiService& service : kServices)
    Registrar().RegisterObject(service.InterfaceName, service.ClassName, kMode, service.BaseClass);
}

void UnregisterUiServices() {
  for (const TUiService& service : kServices) {
    Registrar().UnRegisterObject(service.InterfaceName, service.ClassName, kMode,
                                 service.BaseClass);
    UnregisterCreatableClass(service.ClassName);
  }
}

}  // namespace halyard
