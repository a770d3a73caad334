// The registration of lib/platform.
#pragma once

namespace halyard {

// Registers what lib/platform contributes to the program; a second call does nothing.
void RegisterPlatform();

}  // namespace halyard
