#include "util/RegisterUtil.h"

#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"
#include "util/ebMailUtils.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "util/UtilExceptions.def"
#include "core/ExceptionTableCheck.inc"
#undef HALYARD_EXCEPTION_TABLE

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterUtil() {
  gRegistration.Register([] {
    // The exception factory registers the classes of util/UtilExceptions.def that it makes by
    // name when it is made, so that every factory knows them.
  });
}

}  // namespace halyard
