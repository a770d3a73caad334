// Whether the program has decided to end: set once a road out has really begun (its event loop
// told to return), read from any thread. A question over a record is not asked again then, and
// another start asking this copy to stop is answered "ends" at once.
#pragma once

namespace halyard {

void MarkApplicationEnding();
bool ApplicationEnding();
// The program goes on after all: only a test that ended an application and goes on with
// another needs this.
void ClearApplicationEnding();

}  // namespace halyard
