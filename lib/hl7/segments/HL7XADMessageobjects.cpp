// The carrier segment of addresses (XAD) (ZZ2).
#include "hl7/segments/HL7XADMessageobjects.h"

#include "hl7/model/HL7CarrierAssign.h"

namespace halyard {

void THL7ZZ2::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierItems(*this, source, "IZZ2", &IZZ2::XAD_count, &IZZ2::getXAD, &IZZ2::setXAD);
}

void RegisterHL7XADMessageobjects() {
  RegisterHL7SegmentClass("THL7ZZ2", MakeHL7Segment<THL7ZZ2>);
}

}  // namespace halyard
