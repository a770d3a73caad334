// The exception classes of lib/hl7xml, declared from hl7xml/HL7XMLExceptions.def.
#pragma once

#include "core/ebException.h"

namespace halyard {

// Add a class as one row of hl7xml/HL7XMLExceptions.def.
#define HALYARD_EXCEPTION_TABLE "hl7xml/HL7XMLExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
