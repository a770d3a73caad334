// The registration of lib/config_ui.
#pragma once

namespace halyard {

// The configuration editor as the framework's "IEditConfig" and as the maker of the private
// page lists, and the configuration objects the pages read.
void RegisterConfigUI();
void UnregisterConfigUI();

}  // namespace halyard
