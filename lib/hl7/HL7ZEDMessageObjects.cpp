// The carrier segment of encapsulated data (ZED).
#include "hl7/HL7ZEDMessageObjects.h"

#include "hl7/HL7CarrierAssign.h"

namespace halyard {

// Copies ED values by index from a source ZED and registers the class by name.
void THL7ZED::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZED> from = RequireCarrierSource<IZED>(source, "IZED");
  const std::int32_t count = from->ED_count();
  // With 2 values in the source, indexes 0 and 1 are written; later ones are not visited.
  for (std::int32_t index = 0; index < count; ++index) SetED(index, from->GetED(index));
}

void RegisterHL7ZEDMessageObjects() {
  RegisterHL7SegmentClass("THL7ZED", MakeHL7Segment<THL7ZED>);
}

}  // namespace halyard
