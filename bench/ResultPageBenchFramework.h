// The framework the result-page benchmarks run in, started once per program: settings in memory,
// the fake registrar, and the libraries the pages use registered.
#pragma once

#include "XML/RegisterXML.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "html/RegisterHTML.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {

inline void StartResultPageBenchFramework() {
  static const bool started = [] {
    RegisterXML();
    RegisterConfig();
    RegisterHL7();
    RegisterHTML();
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    return true;
  }();
  (void)started;
}

}  // namespace halyard
