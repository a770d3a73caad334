// The registration of lib/util.
#pragma once

namespace halyard {

// Registers what lib/util contributes to the program; a second call does nothing.
void RegisterUtil();

}  // namespace halyard
