// The exception classes of lib/capture that add nothing but their name, declared from
// capture/CaptureExceptions.def; EPipeError is declared in capture/UNamedPipeCommon.h.
#pragma once

#include "core/Exception.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "capture/CaptureExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
