// The exception classes of lib/html that add nothing but their name, declared from
// html/HTMLExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of html/HTMLExceptions.def.
#define HALYARD_EXCEPTION_TABLE "html/HTMLExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
