/*
 * Connects the history panels, the alerts and the past-history editor to the parts of the program
 * that use them, through one registration callback held by a file-level object.
 */
#include "history_ui/RegisterHistoryUI.h"

#include "core/LibraryRegistration.h"
#include "dialogs_ui/orders/FOBRSetup.h"
#include "history_ui/editor/HL7EHREditVisual.h"
#include "history_ui/family/fraFamilyHistory.h"
#include "history_ui/family/fraFamilyRelative.h"
#include "history_ui/family/fraGeneticDisease.h"
#include "history_ui/grid/fraPastHistory.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/pages/FPatAlerts.h"
#include "history_ui/pages/FraAllergies.h"

namespace halyard {

namespace {

TLibraryRegistration gHistoryUIRegistration;

}  // namespace

void RegisterHistoryUI() {
  gHistoryUIRegistration.Register([] {
    RegisterGeneticDiseasePanel();
    RegisterFamilyHistoryPanel();
    RegisterFamilyRelativePanel();
    SetPatientAlertsUI(MakeRef<TPatientAlertsUI>());
    RegisterAllergiesPanel();
    RegisterPastHistoryPanel();
    RegisterPastIllnessPanel();
    // `PastHistoryEditor()` yields a slot to assign to, so the set-up form can start the editor
    // through it. Its result is true only once the edited message has been saved.
    TfrmOBRSetup::PastHistoryEditor() = [](IEHRObject& ehr) { return EditAndSendPastHistory(ehr); };
  });
}

}  // namespace halyard
