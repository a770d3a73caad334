// The exception classes of lib/repository, declared from repository/RepositoryExceptions.def.
#pragma once

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of repository/RepositoryExceptions.def.
#define HALYARD_EXCEPTION_TABLE "repository/RepositoryExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
