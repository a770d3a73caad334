// What the drug-database client installs in the layers below it.
#pragma once

namespace halyard {

// The drug page's renderers, and its fetcher of consumer medicine information PDFs through the
// reply cache.
void RegisterMedication();

}  // namespace halyard
