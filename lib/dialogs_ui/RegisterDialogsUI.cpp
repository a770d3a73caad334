#include "dialogs_ui/RegisterDialogsUI.h"

#include "core/LibraryRegistration.h"
#include "dialogs_ui/FServerDiscoveryChooser.h"
#include "images/uImageServerDiscoverer.h"

namespace halyard {

namespace {

TLibraryRegistration gDialogsUIRegistration;

}  // namespace

void RegisterDialogsUI() {
  gDialogsUIRegistration.Register([] {
    SetImageServerDiscoveryPrompts(CreateImageServerDiscoveryDialogs());
  });
}

void UnregisterDialogsUI() {
  gDialogsUIRegistration.Unregister([] {
    SetImageServerDiscoveryPrompts(nullptr);
  });
}

}  // namespace halyard
