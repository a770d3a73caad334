// The exception classes of lib/security, declared from security/SecurityExceptions.def.
#pragma once

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of security/SecurityExceptions.def.
#define HALYARD_EXCEPTION_TABLE "security/SecurityExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
