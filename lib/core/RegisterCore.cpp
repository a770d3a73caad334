#include "core/RegisterCore.h"

#include "core/Exception.h"
#include "core/LibraryRegistration.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE_BELOW_FACTORY
#define HALYARD_EXCEPTION_TABLE "core/CoreExceptions.def"
#include "core/ExceptionTableCheck.inc"
#undef HALYARD_EXCEPTION_TABLE

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterCore() {
  gRegistration.Register([] {
    // Nothing yet: the services of this library are made on first use.
  });
}

}  // namespace halyard
