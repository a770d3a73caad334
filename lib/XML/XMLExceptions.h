// The exception classes of lib/XML that add nothing but their name, declared from
// XML/XMLExceptions.def; the classes with members of their own are declared beside their users.
#pragma once

#include "core/ebException.h"

namespace halyard {

// Add a class as one row of XML/XMLExceptions.def.
#define HALYARD_EXCEPTION_TABLE "XML/XMLExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
