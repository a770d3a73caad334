/*
 * Registers the logging classes, status manager classes, run-time library message formats and
 * exception table in one step, and takes registrations back through the same shared gRegistration.
 */
#include "logging/RegisterLogging.h"

#include "core/LibraryRegistration.h"
#include "logging/LoggingExceptions.h"
#include "logging/ebFormatDeconstruction.h"
#include "logging/ebMultiLogFramework.h"
#include "logging/ebStatusManager.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "logging/LoggingExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterLogging() {
  gRegistration.Register([] {
    RegisterLoggingClasses();
    RegisterStatusManagerClasses();
    RegisterRunTimeLibraryMessageFormats();
    RegisterExceptionTable();
  });
}

void UnregisterLogging() {
  gRegistration.Unregister([] {
    // Undone in the reverse of the order above: message formats first, logging classes last.
    UnRegisterRunTimeLibraryMessageFormats();
    UnregisterStatusManagerClasses();
    UnregisterLoggingClasses();
  });
}

}  // namespace halyard
