// The SNOMED browser's "HL7 to ADL" seam, filled with the HL7-to-ADL form. Built outside the unity
// batches: the browser's header brings the terminology library's names, two of which the
// archetype model spells the same way.
#include "archetype_ui/tools/FHL7ToADL.h"
#include "terminology_ui/FSnomedBrowser.h"

namespace halyard {

void InstallHL7ToADLForm() { SetHL7ToADLFormRunner(RunHL7ToADLForm); }

}  // namespace halyard
