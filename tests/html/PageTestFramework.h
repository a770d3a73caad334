// The framework the page tests, benchmarks and fuzz targets run in: settings in memory (the value
// display reads its date formats there), the fake registrar, and the libraries the pages use
// registered.
#pragma once

#include "XML/RegisterXML.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "html/RegisterHTML.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {

inline void StartPageTestFramework(TRef<TFakeStorage> settings = MakeRef<TFakeStorage>(),
                                   TRef<TFakeHL7Registrar> registrar =
                                       MakeRef<TFakeHL7Registrar>()) {
  RegisterXML();
  RegisterConfig();
  RegisterHL7();
  RegisterHTML();
  TTestServices services;
  services.GlobalStorage = std::move(settings);
  services.HL7Registrar = std::move(registrar);
  StartTestFramework(services);
}

}  // namespace halyard
