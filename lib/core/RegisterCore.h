// The registration of lib/core.
#pragma once

namespace halyard {

// Registers what lib/core contributes to the program; a second call does nothing.
void RegisterCore();

}  // namespace halyard
