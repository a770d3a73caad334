// The exception classes of lib/hl7db, declared from hl7db/HL7DBExceptions.def.
#pragma once

#include "core/Exception.h"
#include "core/ebException.h"

namespace halyard {

// Add a class as one row of hl7db/HL7DBExceptions.def.
#define HALYARD_EXCEPTION_TABLE "hl7db/HL7DBExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
