// The class-model library's one registration call.
#pragma once

namespace halyard {

// Registers the library's exception classes and fills the element-class registry with the
// element kinds built here ("Element", "Scope", "Class", "Generic", "Method", "Property",
// "ScopedProperty"); safe to call more than once.
void RegisterRtti();

}  // namespace halyard
