// The carrier segment of structured numerics (Z10).
#include "hl7/segments/HL7Z10MessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"

namespace halyard {

void THL7Z10::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierItems(*this, source, "IZ10", &IZ10::SN_count, &IZ10::getSN, &IZ10::setSN);
}

void RegisterHL7Z10MessageObjects() {
  RegisterHL7SegmentClass("THL7Z10", MakeHL7Segment<THL7Z10>);
}

}  // namespace halyard
