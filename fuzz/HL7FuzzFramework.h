// The start of the fuzz targets that read HL7 replies: a test framework with the fake HL7
// registrar and the HL7 classes registered, once per process.
#pragma once

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/TestFramework.h"

namespace halyard::fuzz {

inline void StartHL7FuzzFramework() {
  static const bool started = [] {
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    StartTestFramework(services);
    RegisterHL7();
    return true;
  }();
  (void)started;
}

}  // namespace halyard::fuzz
