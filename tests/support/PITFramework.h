// The set-up of PIT conversions outside the program: the libraries the converter reads through
// registered, and a test framework with the fake HL7 registrar and a settings store (the
// doctor-name form is a setting). The PIT tests, the fuzz target and the benchmark share it.
#pragma once

#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "html/RegisterHTML.h"
#include "pit/RegisterPIT.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"

namespace halyard {

// `services` as given, with the registrar and, when it has none, a settings store of its own.
inline void StartPITFramework(TTestServices services = {}) {
  RegisterConfig();
  RegisterHL7();
  RegisterHL7Client();
  RegisterHTML();
  RegisterPIT();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  if (!services.GlobalStorage) services.GlobalStorage = MakeRef<TFakeGlobalStorage>();
  StartTestFramework(services);
}

}  // namespace halyard
