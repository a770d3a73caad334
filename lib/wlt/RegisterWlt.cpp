#include "wlt/RegisterWlt.h"

#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltServer.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "wlt/WltExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterWlt() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    RegisterServerShutdown();
  });
}

}  // namespace halyard
