#include "dialogs_ui/RegisterDialogsUI.h"

#include "controls_ui/HL7EditControls.h"
#include "core/LibraryRegistration.h"
#include "dialogs_ui/FHDEdit.h"

namespace halyard {

namespace {

TLibraryRegistration gDialogsUIRegistration;

}  // namespace

void RegisterDialogsUI() {
  gDialogsUIRegistration.Register([] { SetHDEditor(&TfrmHDEdit::EditHD); });
}

void UnregisterDialogsUI() {
  gDialogsUIRegistration.Unregister([] { SetHDEditor(nullptr); });
}

}  // namespace halyard
