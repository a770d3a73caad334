// The set-up the editing model's fuzz targets share: a test framework with the fake HL7
// registrar, settings in memory (the model reads its settings on every use) and the HL7 classes.
#pragma once

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard::fuzz {

inline void StartEditingFuzzFramework() {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  RegisterHL7();
}

}  // namespace halyard::fuzz
