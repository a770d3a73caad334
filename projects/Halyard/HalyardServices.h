// The program's registration of its libraries' services, shared with the start-up tests.
#pragma once

namespace halyard {

// Registers every library the program's windows use; runs once, before the framework starts,
// with the application object made. Offscreen the message boxes write to stderr.
void RegisterHalyardServices();

}  // namespace halyard
