// The exception classes of lib/hl7client, declared from hl7client/HL7ClientExceptions.def.
#pragma once

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of hl7client/HL7ClientExceptions.def.
#define HALYARD_EXCEPTION_TABLE "hl7client/HL7ClientExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
