// Whether Caps Lock is on, for the warnings of the password and pass-phrase dialogs. The platform's answer comes from
// the X server's keyboard extension when the program runs on X11; elsewhere (Wayland, offscreen)
// there is no portable way to ask, and the answer is "off". Tests put their own reader in place.
#pragma once

#include <functional>

namespace halyard {

using TCapsLockReader = std::function<bool()>;

// Replaces the reader; an empty function restores the platform's.
void SetCapsLockReader(TCapsLockReader reader);
// Asks the installed reader. Call on the main thread.
bool CapsLockIsOn();

}  // namespace halyard
