#include "history_ui/RegisterHistoryUI.h"

#include "core/LibraryRegistration.h"
#include "dialogs_ui/orders/FOBRSetup.h"
#include "history_ui/FPatAlerts.h"
#include "history_ui/HL7EHREditVisual.h"
#include "history_ui/FraAllergies.h"
#include "history_ui/fraFamilyHistory.h"
#include "history_ui/fraFamilyRelative.h"
#include "history_ui/fraGeneticDisease.h"
#include "history_ui/fraPastHistory.h"
#include "history_ui/fraPastIllness.h"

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
    TfrmOBRSetup::PastHistoryEditor() = [](IEHRObject& ehr) { return EditAndSendPastHistory(ehr); };
  });
}

}  // namespace halyard
