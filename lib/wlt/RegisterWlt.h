// The registration of lib/wlt.
#pragma once

namespace halyard {

// Registers what lib/wlt contributes to the program (its exception table and the
// shut-down of the TCP servers' process-wide lists); a second call does nothing.
void RegisterWlt();

}  // namespace halyard
