// The exception classes of lib/tcp, declared from tcp/TcpExceptions.def.
#pragma once

#include "core/ebException.h"

namespace halyard {

// Add a class as one row of tcp/TcpExceptions.def.
#define HALYARD_EXCEPTION_TABLE "tcp/TcpExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
