#include "logging/RegisterLogging.h"

#include "core/LibraryRegistration.h"
#include "logging/LoggingExceptions.h"
#include "logging/ebFormatDeconstruction.h"
#include "logging/ebMultiLogFramework.h"
#include "logging/ebStatusManager.h"
#include "util/ebCommon.h"

namespace halyard {

// Every row of the exception table names a class that derives from its parent.
#define HALYARD_EXCEPTION HALYARD_EXCEPTION_CHECK
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "logging/LoggingExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM

namespace {

TLibraryRegistration& Registration() {
  static TLibraryRegistration registration;
  return registration;
}

// The classes of the exception table that the exception factory makes by name.
void RegisterLoggingExceptionClasses() {
  RegisterExceptionClassesByName({
#define HALYARD_EXCEPTION(Class, Parent, ByName) HALYARD_EXCEPTION_BY_NAME_##ByName(Class)
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "logging/LoggingExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM
  });
}

}  // namespace

void RegisterLogging() {
  Registration().Register([] {
    RegisterLoggingClasses();
    RegisterStatusManagerClasses();
    RegisterRunTimeLibraryMessageFormats();
    RegisterLoggingExceptionClasses();
  });
}

void UnregisterLogging() {
  Registration().Unregister([] {
    UnRegisterRunTimeLibraryMessageFormats();
    UnregisterStatusManagerClasses();
    UnregisterLoggingClasses();
  });
}

}  // namespace halyard
