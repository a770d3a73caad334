// The configuration library's one registration call.
#pragma once

namespace halyard {

// Registers the exception classes, the "ConfigObjects" procedures and the hook that protects the
// secret settings of every global and state store from the moment it is made. Idempotent.
void RegisterConfig();

}  // namespace halyard
