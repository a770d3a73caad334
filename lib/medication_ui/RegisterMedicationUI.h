// What the drug-database client's windows install.
#pragma once

namespace halyard {

// The drug-database client below the windows; the windows themselves are made by their callers.
void RegisterMedicationUI();

}  // namespace halyard
