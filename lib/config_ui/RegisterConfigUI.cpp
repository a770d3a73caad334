#include "config_ui/RegisterConfigUI.h"

#include "config/ConfigObjects.h"
#include "config_ui/ebconf.h"
#include "core/LibraryRegistration.h"
#include "ui/ConfigurationFrame.h"

namespace halyard {

namespace {

TLibraryRegistration gConfigUIRegistration;

}  // namespace

void RegisterConfigUI() {
  gConfigUIRegistration.Register([] {
    RegisterConfigItemList();
    SetFrameworkConfigSource([](const TRef<IFramework>& framework) -> TRef<IInterface> {
      return FrameworkConfig(framework);
    });
  });
}

void UnregisterConfigUI() {
  gConfigUIRegistration.Unregister([] {
    SetFrameworkConfigSource(nullptr);
    UnregisterConfigItemList();
  });
}

}  // namespace halyard
