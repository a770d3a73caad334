// The terminology library's one registration call.
#pragma once

namespace halyard {

// Installs the catalogue behind the editing model's report titles, the registrar's default
// procedure codes and order entry's clinical and radiology request lists, and the library's
// shut-down procedure (the reply cache released). Call before the framework starts; again is
// harmless.
void RegisterTerminology();
// Takes the seams back to their defaults.
void UnregisterTerminology();

}  // namespace halyard
