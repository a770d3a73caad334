// The exception classes of lib/store that add nothing but their name, declared from
// store/StoreExceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of store/StoreExceptions.def.
#define HALYARD_EXCEPTION_TABLE "store/StoreExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
