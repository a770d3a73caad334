#include "PKI/RegisterPKI.h"

#include "PKI/LocalPKIKeys.h"
#include "PKI/PKIComponent.h"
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
    // Forms and the directory refresh make their local key ring as a PKI component.
    SetLocalPKIKeysFactory([] { return TRef<IPKIKeys>(MakeRef<TPKI>()); });
    RegisterPKISigner();
  });
}

}  // namespace halyard
