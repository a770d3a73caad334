// The registration of lib/store.
#pragma once

namespace halyard {

// Registers what lib/store contributes to the program; a second call does nothing.
void RegisterStore();
// Undoes RegisterStore() (tests); nothing when it is not registered.
void UnregisterStore();

}  // namespace halyard
