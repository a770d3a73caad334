// The registration of lib/ui.
#pragma once

namespace halyard {

// Registers what lib/ui contributes to the program; a second call does nothing.
void RegisterUI();
// Undoes RegisterUI() (tests); nothing when it is not registered.
void UnregisterUI();

}  // namespace halyard
