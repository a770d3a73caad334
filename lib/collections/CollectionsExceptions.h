// The exception classes of lib/collections that add nothing but their name, declared from
// collections/CollectionsExceptions.def; the classes with members of their own are declared beside their
// users.
#pragma once

#include "core/Exception.h"

namespace halyard {

// Add a class as one row of collections/CollectionsExceptions.def.
#define HALYARD_EXCEPTION(Class, Parent, ByName) HALYARD_EXCEPTION_CLASS(Class, Parent);
#define HALYARD_EXCEPTION_CUSTOM(Class, Parent, ByName)
#include "collections/CollectionsExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM

}  // namespace halyard
