// The exception classes of lib/ui that add nothing but their name, declared from
// ui/UIExceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of ui/UIExceptions.def.
#define HALYARD_EXCEPTION_TABLE "ui/UIExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
