// The fixture of the tests that move records between HL7 v2 segments and the virtual medical
// record: the HL7 registrar, the OCL registry with the ISO 21090 and the VMR packages.
#pragma once

#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "vmr_support.h"

namespace halyard::HL7_v2_VMR_V1::test {

class VmrHL7Test : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
    RegisterISO21090();
    CreateOCLRegistry();
    RegisterVMRPackage();
  }
  void TearDown() override {
    UnregisterVMRPackage();
    ReleaseOCLRegistry();
    THL7RegistrarTest::TearDown();
  }
};

// The text of an OCL string, "<none>" for null.
inline std::string Text(const TRef<IOCLString>& s) { return s ? s->GetasString() : "<none>"; }

}  // namespace halyard::HL7_v2_VMR_V1::test
