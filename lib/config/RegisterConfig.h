// The configuration library's one registration call.
#pragma once

namespace halyard {

// Registers the exception classes, the "ConfigObjects" procedures, the hook that protects the
// secret settings of every global and state store from the moment it is made, and the default
// HL7 registrar (the installation's identity, for every mode). Idempotent.
void RegisterConfig();

}  // namespace halyard
