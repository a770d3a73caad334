#include "platform/RegisterPlatform.h"

#include "core/LibraryRegistration.h"
#include "platform/ChildProcess.h"
#include "platform/PlatformExceptions.h"
#include "platform/ebWinExec.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE_BELOW_FACTORY
#define HALYARD_EXCEPTION_TABLE "platform/PlatformExceptions.def"
#include "core/ExceptionTableCheck.inc"
#undef HALYARD_EXCEPTION_TABLE

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterPlatform() {
  gRegistration.Register([] {
    // Nothing yet: the services of this library are made on first use.
  });
}

}  // namespace halyard
