// The exception classes of lib/print, declared from print/PrintExceptions.def.
#pragma once

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of print/PrintExceptions.def.
#define HALYARD_EXCEPTION_TABLE "print/PrintExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
