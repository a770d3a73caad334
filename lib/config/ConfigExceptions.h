// The exception classes of lib/config, declared from config/ConfigExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of config/ConfigExceptions.def.
#define HALYARD_EXCEPTION_TABLE "config/ConfigExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
