// The exception classes of lib/prescribing, declared from prescribing/PrescribingExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of prescribing/PrescribingExceptions.def.
#define HALYARD_EXCEPTION_TABLE "prescribing/PrescribingExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
