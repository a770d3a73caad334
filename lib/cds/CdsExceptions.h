// The exception classes of lib/cds, declared from cds/CdsExceptions.def.
#pragma once

#include "core/Exception.h"
#include "gello/GelloExceptions.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "cds/CdsExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
