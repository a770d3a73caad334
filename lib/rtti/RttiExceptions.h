// The exception classes of lib/rtti, declared from rtti/RttiExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of rtti/RttiExceptions.def.
#define HALYARD_EXCEPTION_TABLE "rtti/RttiExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
