// The exception classes of lib/platform that add nothing but their name, declared from
// platform/PlatformExceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of platform/PlatformExceptions.def.
#define HALYARD_EXCEPTION_TABLE "platform/PlatformExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
