// The prescribing windows' installation.
#include "prescribing_ui/RegisterPrescribingUI.h"

#include "medication_ui/RegisterMedicationUI.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing_ui/EHRPrescribingSeams.h"
#include "prescribing_ui/printing/PrescriptionTextFitQt.h"

namespace halyard {

void RegisterPrescribingUI() {
  RegisterMedicationUI();
  RegisterPrescribing();
  SetPrescriptionTextFit(MakeRef<TQtPrescriptionTextFit>());
  // The EHR edit form's prescribing calls and script history.
  InstallEHRPrescribingSeams();
}

}  // namespace halyard
