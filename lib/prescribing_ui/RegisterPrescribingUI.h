// What the prescribing windows install.
#pragma once

namespace halyard {

// The prescription model below the windows (RegisterPrescribing()) and the printed page's text
// measurement on the viewer's fonts; safe to call more than once.
void RegisterPrescribingUI();

}  // namespace halyard
