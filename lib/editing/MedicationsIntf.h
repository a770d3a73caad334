// The medication list a document carries, as the editing model holds it: the list of the
// document model and the writing of it into a message as medication segments.
#pragma once

#include "hl7/model/Medications.h"
#include "hl7/model/MedicationsIntf.h"

namespace halyard {

class THL7Translator;

class IQDMedications : public virtual IMOMedications {
 public:
  // Appends the medication segments to the translator's message.
  virtual void WriteToMessage(THL7Translator& translator) = 0;
};

// The list a model makes when it has none: each medication written as its ORC, RXO and RXR.
class TQDMedicationList : public TebMedications, public virtual IQDMedications {
 public:
  void WriteToMessage(THL7Translator& translator) override;
};

// The allergy list a model makes when it has none: no allergies, nothing written.
class TQDAllergyList : public TebInterfacedObject, public virtual IQDAllergies {
 public:
  void WriteToMessage(THL7Translator&) override {}
};

}  // namespace halyard
