// The exception classes of lib/shell_ui, declared from shell_ui/ShellUIExceptions.def.
#pragma once

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of shell_ui/ShellUIExceptions.def.
#define HALYARD_EXCEPTION_TABLE "shell_ui/ShellUIExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
