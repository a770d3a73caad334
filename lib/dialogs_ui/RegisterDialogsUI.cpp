#include "dialogs_ui/RegisterDialogsUI.h"

#include "core/LibraryRegistration.h"

namespace halyard {

namespace {

TLibraryRegistration gDialogsUIRegistration;

}  // namespace

void RegisterDialogsUI() {
  gDialogsUIRegistration.Register([] {});
}

void UnregisterDialogsUI() {
  gDialogsUIRegistration.Unregister([] {});
}

}  // namespace halyard
