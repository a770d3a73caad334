// The exception classes of lib/parsers that add nothing but their name, declared from
// parsers/ParsersExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of parsers/ParsersExceptions.def.
#define HALYARD_EXCEPTION_TABLE "parsers/ParsersExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
