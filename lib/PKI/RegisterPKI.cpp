#include "PKI/RegisterPKI.h"

#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKISignORU.h"
#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "PKI/PKIExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterPKI() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    InstallPKICertificateSource();
    RegisterPKISigner();
  });
}

}  // namespace halyard
