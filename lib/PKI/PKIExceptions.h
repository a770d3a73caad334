// The exception classes of lib/PKI, declared from PKI/PKIExceptions.def.
#pragma once

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of PKI/PKIExceptions.def.
#define HALYARD_EXCEPTION_TABLE "PKI/PKIExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
