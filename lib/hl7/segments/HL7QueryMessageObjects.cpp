// The query definition and filter segments (QRD, QRF, URD, URS) and the display data (DSP).
#include "hl7/segments/HL7QueryMessageObjects.h"

namespace halyard {

void THL7URS::HL7Assign(const TRef<IInterface>&, bool, THL7Version) {}

void THL7DSP::HL7Assign(const TRef<IInterface>&, bool, THL7Version) {}

}  // namespace halyard
