// The class-model library's one registration call.
#pragma once

namespace halyard {

// Registers the library's exception classes and fills the element-class registry with the 28
// element kinds that readers make by name; scoped properties, package lists, element stacks and
// debug information are not among them. Safe to call more than once.
void RegisterRtti();

}  // namespace halyard
