// The registration of lib/gello_ui.
#pragma once

namespace halyard {

// Makes the development environment the process's GELLO debugger: a debugging request of the
// libraries below the windows (DebugGelloWithHandler) runs in the debug window.
void RegisterGelloUI();
// Takes the debugger back and closes the debug window; call it while the application object
// still lives.
void UnregisterGelloUI();

}  // namespace halyard
