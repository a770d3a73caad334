// The framework the result-page targets run in: settings in memory (the value display reads its
// date formats there), the fake registrar, and the libraries the pages use registered.
#pragma once

#include "XML/RegisterXML.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "html/RegisterHTML.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard::fuzz {

inline void StartResultPageFramework() {
  RegisterXML();
  RegisterConfig();
  RegisterHTML();
  RegisterHL7();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
}

}  // namespace halyard::fuzz
