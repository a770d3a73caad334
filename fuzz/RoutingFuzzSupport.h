// Shared pieces of the routing fuzz targets: a log that keeps nothing and the test framework
// they run in (fake HL7 registrar, in-memory global settings, the HL7 classes and the routing
// registrations).
#pragma once

#include <string>

#include "core/ebLogBase.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "routing/RoutingExceptions.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard::fuzz {

// Long runs must not fill memory or the terminal with the routing records.
class TSilentLog : public TebConsoleLog {
 public:
  TSilentLog() : TebConsoleLog(llNone) {}

 protected:
  void WriteLine(int, const std::string&) override {}
};

inline void StartRoutingFuzzFramework() {
  RegisterHL7();
  RegisterRouting();
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.Log = MakeRef<TSilentLog>();
  StartTestFramework(services);
}

}  // namespace halyard::fuzz
