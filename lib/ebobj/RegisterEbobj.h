// The registration of lib/ebobj.
#pragma once

namespace halyard {

// Registers what lib/ebobj contributes to the program; a second call does nothing.
void RegisterEbobj();
// Undoes RegisterEbobj() (tests); nothing when it is not registered.
void UnregisterEbobj();

}  // namespace halyard
