#include "util/RegisterUtil.h"

#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"
#include "util/ebMailUtils.h"

namespace halyard {

// Every row of the exception table names a class that derives from its parent.
#define HALYARD_EXCEPTION HALYARD_EXCEPTION_CHECK
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "util/UtilExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM

namespace {

TLibraryRegistration& Registration() {
  static TLibraryRegistration registration;
  return registration;
}

}  // namespace

void RegisterUtil() {
  Registration().Register([] {
    // The exception factory registers the classes of util/UtilExceptions.def that it makes by
    // name when it is made, so that every factory knows them.
  });
}

}  // namespace halyard
