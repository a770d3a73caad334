// The exception classes of lib/ui that add nothing but their name, declared from
// ui/UIExceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of ui/UIExceptions.def.
#define HALYARD_EXCEPTION(Class, Parent, ByName) HALYARD_EXCEPTION_CLASS(Class, Parent);
#define HALYARD_EXCEPTION_CUSTOM(Class, Parent, ByName)
#include "ui/UIExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM

}  // namespace halyard
