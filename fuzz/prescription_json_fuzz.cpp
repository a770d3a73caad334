// Fuzz target: a stored prescription read from JSON text (TQDPrescriptionData::FromJSON, with its
// items, packs, prescriber, hospital provider and token). Reading gives a record or raises one of
// the program's errors; a record that was read writes without error, what it wrote reads again,
// and the second record writes the same text as the first, so every member both written and
// read survives the round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "json/JSONText.h"
#include "json/RegisterJSON.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/ebPrescriptionData.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

TRef<IQDPrescriptionData> ReadPrescription(const std::string& text) {
  return TQDPrescriptionData::FromJSON(TJSONText::CreateFromString(text)->GetRoot()->GetasObject());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The coded members of the provider are checked against a few table rows.
  TRef<TFakeHL7Registrar> registrar = MakeRef<TFakeHL7Registrar>();
  registrar->FTables["200/L"] = "Legal Name";
  registrar->FTables["61/M10"] = "Mod 10 algorithm";
  registrar->FTables["301/ISO"] = "ISO Object Identifier";
  TTestServices services;
  services.HL7Registrar = registrar;
  StartTestFramework(services);
  RegisterJSON();
  RegisterHL7();
  RegisterPrescribing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IQDPrescriptionData> first;
  try {
    first = ReadPrescription(text);
  } catch (const Exception&) {
    return 0;
  }
  first->GetMaxNumberOfMedications();
  first->GetAuthorityRequired();
  first->GetIsValid();
  first->GetPatientName();
  std::string written;
  try {
    written = first->GetAsJSONObject()->GetasText();
    const std::string again = ReadPrescription(written)->GetAsJSONObject()->GetasText();
    if (again != written) std::abort();
  } catch (const Exception&) {
    std::abort();
  }
  return 0;
}
