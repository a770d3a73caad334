// The exception classes of lib/terminology, declared from terminology/TerminologyExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of terminology/TerminologyExceptions.def.
#define HALYARD_EXCEPTION_TABLE "terminology/TerminologyExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
