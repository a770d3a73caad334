// The program's upgrade service: the upgrade task tries the discovered messaging servers, and
// the start-up check finishes an upgrade the new version was started for.
#pragma once

namespace halyard {

// Installs the upgrade service (SetUpgradeService) and the upgrade's process hooks.
void RegisterHalyardUpgradeService();

}  // namespace halyard
