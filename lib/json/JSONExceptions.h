// The exception classes of lib/json that add nothing but their name, declared from
// json/JSONExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of json/JSONExceptions.def.
#define HALYARD_EXCEPTION_TABLE "json/JSONExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
