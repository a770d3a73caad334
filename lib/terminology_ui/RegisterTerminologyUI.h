// The terminology's controls behind the seams of the shared controls.
#pragma once

namespace halyard {

// The specialty chooser (SetSnomedFragmentChooserFactory) becomes the fragment combo.
void RegisterTerminologyUI();
// Puts the fallbacks back.
void UnregisterTerminologyUI();

}  // namespace halyard
