// Medications held as plain segments.
#include "hl7/model/Medications.h"

#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard {

TebMedication::TebMedication()
    : FORC(Supports<IORC>(THL7ComboBase::NewSegment("ORC"))),
      FRXO(Supports<IRXO>(THL7ComboBase::NewSegment("RXO"))) {
  FRXRList.push_back(Supports<IRXR>(THL7ComboBase::NewSegment("RXR")));
}

TRef<IRXR> TebMedication::GetRXR() { return FRXRList[FRXRIndex]; }

void TebMedication::SetRXRIndex(std::int32_t index) {
  HALYARD_ASSERT(index >= 0, "RXR index out of range");
  const auto wanted = static_cast<std::size_t>(index);
  while (FRXRList.size() <= wanted) {
    FRXRList.push_back(Supports<IRXR>(THL7ComboBase::NewSegment("RXR")));
  }
  FRXRIndex = wanted;
}

TRef<IMOMedication> TebMedications::Add() {
  TRef<IMOMedication> medication = MakeRef<TebMedication>();
  FItems.push_back(medication);
  return medication;
}

TRef<IMOMedication> TebMedications::GetItem(std::int32_t index) {
  HALYARD_ASSERT(index >= 0 && index < Count(), "Medication index out of range");
  return FItems[static_cast<std::size_t>(index)];
}

}  // namespace halyard
