// The exception classes of lib/ocl, declared from ocl/OCLExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of ocl/OCLExceptions.def.
#define HALYARD_EXCEPTION_TABLE "ocl/OCLExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
