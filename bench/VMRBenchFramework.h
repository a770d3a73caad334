// The framework a benchmark of the VMR record needs, started once for the process as the VMR
// tests start it: the HL7 reader over a fake registrar and storage, JSON, the ISO data types,
// the OCL registry and the VMR package.
#pragma once

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "json/RegisterJSON.h"
#include "ocl/ebOCLImpl.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard {

// The framework over a fake registrar and storage, with the HL7 reader and JSON: what a bench of
// the record needs before its models.
inline void StartRecordBenchServices() {
  TTestServices services;
  services.Log = MakeRef<TLinesLog>(llInfo);
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  RegisterHL7();
  RegisterJSON();
}

inline void StartVMRBenchFramework() {
  static const bool started = [] {
    StartRecordBenchServices();
    RegisterISO21090();
    CreateOCLRegistry();
    HL7_v2_VMR_V1::RegisterVMRPackage();
    OCLRegistry().BuildDependencies();
    OCLRegistry().BuildHashes();
    return true;
  }();
  (void)started;
}

}  // namespace halyard
