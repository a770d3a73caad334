// The exception classes of lib/ebobj that add nothing but their name, declared from
// ebobj/EbobjExceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of ebobj/EbobjExceptions.def.
#define HALYARD_EXCEPTION_TABLE "ebobj/EbobjExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
