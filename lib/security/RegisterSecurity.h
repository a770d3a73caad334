// The one registration of lib/security.
#pragma once

namespace halyard {

// Registers the library's exception table, the remote user subsystem class and the start-up
// procedure that hands the permission captions to the framework; safe to call more than once. Called by main before the framework
// starts, and by the library's tests.
void RegisterSecurity();

}  // namespace halyard
