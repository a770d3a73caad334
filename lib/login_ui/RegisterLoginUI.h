// The one registration of lib/login_ui.
#pragma once

namespace halyard {

// Installs the "Login" and "Select User" dialogs as the ones the log-in service shows; safe to
// call more than once. Called by main, and by the library's tests.
void RegisterLoginUI();
// Removes them again (tests).
void UnregisterLoginUI();

}  // namespace halyard
