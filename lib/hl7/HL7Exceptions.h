// The exception classes of lib/hl7 that add nothing but their name, declared from
// hl7/HL7Exceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of hl7/HL7Exceptions.def.
#define HALYARD_EXCEPTION_TABLE "hl7/HL7Exceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
