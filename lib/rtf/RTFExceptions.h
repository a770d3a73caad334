// The exception classes of lib/rtf, declared from rtf/RTFExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of rtf/RTFExceptions.def.
#define HALYARD_EXCEPTION_TABLE "rtf/RTFExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
