// The exception classes of lib/vmr, declared from vmr/VmrExceptions.def.
#pragma once

#include "core/Exception.h"
#include "ocl/OCLExceptions.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "vmr/VmrExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
