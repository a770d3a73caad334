#include "security/RegisterSecurity.h"

#include "core/LibraryRegistration.h"
#include "security/HL7Permissions.h"
#include "security/SecurityExceptions.h"
#include "security/UserSubsystemRemote.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "security/SecurityExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterSecurity() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    RegisterUserSubsystemRemote();
  });
  RegisterHL7SecurityObj();
}

}  // namespace halyard
