// The exception classes of lib/modifiers, declared from modifiers/ModifiersExceptions.def.
#pragma once

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of modifiers/ModifiersExceptions.def.
#define HALYARD_EXCEPTION_TABLE "modifiers/ModifiersExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
