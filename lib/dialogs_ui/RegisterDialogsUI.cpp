#include "dialogs_ui/RegisterDialogsUI.h"

#include "controls_ui/HL7EditControls.h"
#include "core/LibraryRegistration.h"
#include "dialogs_ui/FHDEdit.h"
#include "dialogs_ui/FServerDiscoveryChooser.h"
#include "images/uImageServerDiscoverer.h"

namespace halyard {

namespace {

TLibraryRegistration gDialogsUIRegistration;

}  // namespace

void RegisterDialogsUI() {
  gDialogsUIRegistration.Register([] {
    SetHDEditor(&TfrmHDEdit::EditHD);
    SetImageServerDiscoveryPrompts(CreateImageServerDiscoveryDialogs());
  });
}

void UnregisterDialogsUI() {
  gDialogsUIRegistration.Unregister([] {
    SetImageServerDiscoveryPrompts(nullptr);
    SetHDEditor(nullptr);
  });
}

}  // namespace halyard
