// The JSON library's exception classes, declared from their table.
#pragma once

#include "core/ebException.h"

namespace halyard {

#define HALYARD_EXCEPTION(Name, Base, Note) HALYARD_EXCEPTION_CLASS(Name, Base);
#include "json/JSONExceptions.def"
#undef HALYARD_EXCEPTION

}  // namespace halyard
