// The program's side of the upgrade's process hooks: the installer is started detached, the
// application has a main window while one is shown, and ending the program quits its event loop.
#pragma once

namespace halyard {

void RegisterUpgradeUI();

}  // namespace halyard
