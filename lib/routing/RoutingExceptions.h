// The exception classes of lib/routing, declared from routing/RoutingExceptions.def.
#pragma once

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of routing/RoutingExceptions.def.
#define HALYARD_EXCEPTION_TABLE "routing/RoutingExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

// Registers the exception classes, the connection monitors' shut-down and the remote routing
// factory. A second call does nothing.
void RegisterRouting();

}  // namespace halyard
