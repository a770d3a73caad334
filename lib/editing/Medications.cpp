/*
 * Writes the medication list into the outgoing message as one group of three segments per entry,
 * in list order, all as HL7 2.3.1.
 */
#include "editing/MedicationsIntf.h"

#include "hl7/IORCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/types/HL7TypesBase.h"

namespace halyard {

void TQDMedicationList::WriteToMessage(THL7Translator& translator) {
  constexpr THL7Version version = THL7Version::hl7v2_3_1;
  for (std::int32_t index = 0; index < Count(); ++index) {
    TRef<IMOMedication> medication = GetItem(index);
    // ORC opens an order group, so it must precede its RXO and RXR.
    translator.WriteSegment("ORC", medication->GetORC(), false, version);
    translator.WriteSegment("RXO", medication->GetRXO(), false, version);
    translator.WriteSegment("RXR", medication->GetRXR(), false, version);
  }
}

}  // namespace halyard
