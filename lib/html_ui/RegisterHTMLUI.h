// The one registration call of lib/html_ui.
#pragma once

namespace halyard {

// Registers the RTF layer's user-interface side and installs TRTFMeasurement as the pages' RTF
// measurement; safe to call more than once.
void RegisterHTMLUI();

}  // namespace halyard
