// The registration of lib/dialogs_ui.
#pragma once

namespace halyard {

// Installs the dialogs behind the seams of the libraries below (the editors the controls open,
// the look-ups the pages ask for).
void RegisterDialogsUI();
void UnregisterDialogsUI();

}  // namespace halyard
