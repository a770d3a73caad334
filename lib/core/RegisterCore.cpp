#include "core/RegisterCore.h"

#include "core/Exception.h"
#include "core/LibraryRegistration.h"

namespace halyard {

// Every row of the exception table names a class that derives from its parent.
#define HALYARD_EXCEPTION HALYARD_EXCEPTION_CHECK_NOT_BY_NAME
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "core/CoreExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM

namespace {

TLibraryRegistration& Registration() {
  static TLibraryRegistration registration;
  return registration;
}

}  // namespace

void RegisterCore() {
  Registration().Register([] {
    // Nothing yet: the services of this library are made on first use.
  });
}

}  // namespace halyard
