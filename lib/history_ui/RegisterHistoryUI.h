// The registration of lib/history_ui.
#pragma once

namespace halyard {

// Registers the family-history rows with the control grid by class name: "TebGeneticDiseasePanel",
// "TebFamilyHistoryPanel" and "TebFamilyRelativePanel"; the allergy rows, "TebAllergiesPanel";
// the past procedures' and past illnesses' rows, "TebPastHistoryPanel" and "TebPastIllnessPanel";
// installs the patient forms' alerts (SetPatientAlertsUI) and the report set-up form's past-history
// editor (EditAndSendPastHistory). Once is enough; again changes nothing.
void RegisterHistoryUI();

}  // namespace halyard
