// The exception classes of lib/collections that add nothing but their name, declared from
// collections/CollectionsExceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of collections/CollectionsExceptions.def.
#define HALYARD_EXCEPTION_TABLE "collections/CollectionsExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
