// The set-up the security object's fuzz targets share: a test framework with the fake HL7
// registrar, so that provider identities of every kind reach the fix-ups, and the HL7 classes.
#pragma once

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/TestFramework.h"

namespace halyard::fuzz {

inline void StartSecurityFuzzFramework() {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
  RegisterHL7();
}

}  // namespace halyard::fuzz
