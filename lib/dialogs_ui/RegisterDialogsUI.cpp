/*
 * Connects this library's dialogs to the hooks through which other code opens them, and
 * disconnects them again. Both directions run through one registration object, which is given the
 * step to perform as a lambda. Installing fills setter hooks and the shared entry tables; removing
 * sets them to null or empties them, so that nothing keeps pointing at these dialogs.
 */
#include "dialogs_ui/RegisterDialogsUI.h"

#include "controls_ui/HL7EditControls.h"
#include "controls_ui/XCNDialogs.h"
#include "core/LibraryRegistration.h"
#include "dialogs_ui/datatypes/FHDEdit.h"
#include "dialogs_ui/records/FSTFEdit.h"
#include "dialogs_ui/orders/FManageOrderNumbers.h"
#include "dialogs_ui/orders/FOrderPreview.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/records/FPIDEdit.h"
#include "dialogs_ui/images/FServerDiscoveryChooser.h"
#include "dialogs_ui/providers/FXCN.h"
#include "dialogs_ui/lookups/HL7PatientLookup.h"
#include "dialogs_ui/orders/OBRSetupReceived.h"
#include "dialogs_ui/orders/FOBRSetup.h"
#include "editing/ModelPrinterIntf.h"
#include "hl7/IPIDGen.h"
#include "images/uImageServerDiscoverer.h"

namespace halyard {

namespace {

TLibraryRegistration gDialogsUIRegistration;

// The name editors' look-up: a partial search with no text, the chosen patient's first name.
TRef<IHL7XPN> LookUpPatientName(QWidget* parent) {
  // The dialog lives only for this call. A cancelled search and a search that yields no patient
  // both give null, so callers have a single case to test.
  THL7PatientLookup lookup(parent);
  if (!lookup.Execute("", "Partial")) return nullptr;
  const TRef<IPID> pid = lookup.PIDResult();
  return pid ? pid->GetPatient_Name(0) : nullptr;
}

}  // namespace

void RegisterDialogsUI() {
  gDialogsUIRegistration.Register([] {
    SetHDEditor(&TfrmHDEdit::EditHD);
    SetPatientNameLookup(&LookUpPatientName);
    SetImageServerDiscoveryPrompts(CreateImageServerDiscoveryDialogs());
    SetEditingModelDialogs(CreateEditingModelDialogsUI());
    SetXCNDialogs(&TfrmXCN::EditXCN, &TfrmXCN::CreateXCN);
    RegisterSTFEditor();
    // These entries back the object installed above; it reads them when called, so filling them
    // after it is installed is fine.
    EditingModelDialogEntries().editPID = &EditPIDOfModel;
    EditingModelDialogEntries().executePIDSelection = &SelectPIDFromReply;
    EditingModelDialogEntries().selectOrderNumbers = &TfrmManageOrderNumbers::SelectOrderNumbers;
    RegisterPRDSegmentPanel();
    RegisterOBRSetupEntries();
    OrderPreviewEntry() = &TFrmOrderPreview::Run;
    TfrmOBRSetup::RegisterEntries();
  });
}

void UnregisterDialogsUI() {
  gDialogsUIRegistration.Unregister([] {
    UnregisterOBRSetupEntries();
    OrderPreviewEntry() = nullptr;
    SetXCNDialogs(nullptr, nullptr);
    UnregisterSTFEditor();
    SetEditingModelDialogs(nullptr);
    // Assigning a fresh struct empties every entry at once, including any added to it later. A
    // dialogs object that someone still holds then answers false instead of calling a form.
    EditingModelDialogEntries() = {};
    OBRSetupFormFactory() = nullptr;
    SetModelPrinter(nullptr);
    SetImageServerDiscoveryPrompts(nullptr);
    SetPatientNameLookup(nullptr);
    SetHDEditor(nullptr);
  });
}

}  // namespace halyard
