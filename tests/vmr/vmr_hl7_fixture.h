// The fixture of the tests that move records between HL7 v2 segments and the virtual medical
// record: the fake HL7 registrar, settings in memory, a log that keeps its lines, the HL7 classes,
// the OCL registry with the ISO 21090 and the VMR packages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "vmr_support.h"

namespace halyard::HL7_v2_VMR_V1::test {

class VmrHL7Test : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.Log = Log;
    services.HL7Registrar = Registrar;
    services.GlobalStorage = Settings;
    StartTestFramework(services);
    RegisterHL7();
    RegisterISO21090();
    CreateOCLRegistry();
    RegisterVMRPackage();
  }
  void TearDown() override {
    UnregisterVMRPackage();
    ReleaseOCLRegistry();
    StopTestFramework();
  }
  // The log lines that hold `part`.
  std::vector<std::string> Logged(const std::string& part) const { return Log->LinesWith(part); }

  TRef<TLinesLog> Log = MakeRef<TLinesLog>(llInfo);
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  TRef<TFakeStorage> Settings = MakeRef<TFakeStorage>();
};

// The text of an OCL string, "<none>" for null.
inline std::string Text(const TRef<IOCLString>& s) { return s ? s->GetasString() : "<none>"; }

}  // namespace halyard::HL7_v2_VMR_V1::test
