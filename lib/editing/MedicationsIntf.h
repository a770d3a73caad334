// The medication and allergy lists a document carries, as the editing model holds them: the
// pharmacy order groups and the AL1 segments of the outgoing message (lib/hl7's
// hl7/model/Medications and hl7/model/Allergies), made on first use when the model has none.
#pragma once

#include "hl7/model/Allergies.h"
#include "hl7/model/Medications.h"
#include "hl7/model/MedicationsIntf.h"

namespace halyard {

// The list a model makes when it has none.
using TQDMedicationList = TebMedications;

// The allergy list a model makes when it has none.
using TQDAllergyList = TebAllergies;

}  // namespace halyard
