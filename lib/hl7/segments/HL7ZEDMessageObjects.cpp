// The carrier segment of encapsulated data (ZED).
#include "hl7/segments/HL7ZEDMessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"

namespace halyard {

void THL7ZED::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierItems(*this, source, "IZED", &IZED::ED_count, &IZED::GetED, &IZED::SetED);
}

void RegisterHL7ZEDMessageObjects() {
  RegisterHL7SegmentClass("THL7ZED", MakeHL7Segment<THL7ZED>);
}

}  // namespace halyard
