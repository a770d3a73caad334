// The exception classes of lib/gello, declared from gello/GelloExceptions.def.
#pragma once

#include "core/Exception.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "gello/GelloExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
