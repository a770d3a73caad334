// The registration of lib/shell_ui.
#pragma once

namespace halyard {

// Installs what the shell offers the libraries below it: the sending thread the order preview
// sends its orders on.
void RegisterShellUI();
void UnregisterShellUI();

}  // namespace halyard
