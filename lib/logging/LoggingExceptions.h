// The exception classes of lib/logging that add nothing but their name, declared from
// logging/LoggingExceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of logging/LoggingExceptions.def.
#define HALYARD_EXCEPTION_TABLE "logging/LoggingExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
