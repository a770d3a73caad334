// The exception classes of lib/XML, declared from XMLExceptions.def.
#pragma once

#include "core/ebException.h"

namespace halyard {

#define HALYARD_EXCEPTION(Name, Base, Note) HALYARD_EXCEPTION_CLASS(Name, Base);
#include "XML/XMLExceptions.def"
#undef HALYARD_EXCEPTION

}  // namespace halyard
