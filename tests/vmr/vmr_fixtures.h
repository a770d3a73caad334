// The synthetic patients of the record conversion tests (tests/vmr/fixtures), and the fixture
// that converts them: the HL7 registrar, settings in memory, the OCL registry with the ISO 21090
// and VMR packages, and a log that keeps its lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "vmr_hl7_fixture.h"
#include "vmr_support.h"

namespace halyard::HL7_v2_VMR_V1::test {

// The fixture file as ER7 (its lines joined with CR).
std::string VmrFixture(const std::string& name);
// Lines joined into ER7.
std::string VmrER7(const std::vector<std::string>& lines);

class VmrConversionTest : public ::testing::Test {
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

}  // namespace halyard::HL7_v2_VMR_V1::test
