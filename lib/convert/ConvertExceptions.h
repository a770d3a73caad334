// The exception classes of lib/convert, declared from convert/ConvertExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of convert/ConvertExceptions.def.
#define HALYARD_EXCEPTION_TABLE "convert/ConvertExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
