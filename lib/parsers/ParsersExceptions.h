// The exception classes of lib/parsers, declared from ParsersExceptions.def.
#pragma once

#include "core/ebException.h"

namespace halyard {

#define HALYARD_EXCEPTION(Name, Base, Note) HALYARD_EXCEPTION_CLASS(Name, Base);
#include "parsers/ParsersExceptions.def"
#undef HALYARD_EXCEPTION

}  // namespace halyard
