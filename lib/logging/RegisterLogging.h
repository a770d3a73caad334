// The registration of lib/logging.
#pragma once

namespace halyard {

// Registers what lib/logging contributes to the program; a second call does nothing.
void RegisterLogging();
// Undoes RegisterLogging() (tests); nothing when it is not registered.
void UnregisterLogging();

}  // namespace halyard
