// The drug-database windows' installation.
#include "medication_ui/RegisterMedicationUI.h"

#include "medication/RegisterMedication.h"

namespace halyard {

void RegisterMedicationUI() {
  RegisterMedication();
}

}  // namespace halyard
