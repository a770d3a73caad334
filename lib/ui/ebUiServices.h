// Registration of the framework's user-interface services with the class registrar.
#pragma once

namespace halyard {

// Registers, in mode "ANY": "IebPopup" by "TebPopup2", "IebResource" by "TdmResource",
// "IProvideHelp" by "TebHTMLHelp" and "IebFileFinder" by "TebFileFinder".
void RegisterUiServices();
void UnregisterUiServices();

}  // namespace halyard
