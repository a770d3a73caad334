// The registrations of lib/routing.
#include "routing/ConnectionMonitor.h"
#include "routing/RoutingExceptions.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "routing/RoutingExceptions.def"
#include "util/ExceptionTableRegistration.inc"

void RegisterRouting() {
  RegisterExceptionTable();
  RegisterConnectionMonitors();
}

}  // namespace halyard
