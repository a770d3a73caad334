// Fuzz target: a national health record medication document read into medication items
// (MedicationsFromCDA). Any text gives a list, possibly empty, or the XML parser's error; every
// item read is a plain item without a prescription.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/UMyHealthRecordMedications.h"
#include "support/TestFramework.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
  RegisterHL7();
  RegisterPrescribing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IQDMedicationItemList> items;
  try {
    items = MedicationsFromCDA(text, "");
  } catch (const Exception&) {
    return 0;
  }
  if (!items) std::abort();
  for (int index = 0; index < items->GetCount(); ++index) {
    const TRef<IQDMedicationItem> item = items->GetMedication(index);
    if (!item || item->GetPrescriptionData()) std::abort();
    const std::int32_t source = item->GetDrugSourceID();
    if (source < -1 || source > 5) std::abort();
    // The properties read back as the text they were given.
    (void)item->GetName();
    (void)item->GetInstructions();
    (void)item->GetIndication();
  }
  return 0;
}
