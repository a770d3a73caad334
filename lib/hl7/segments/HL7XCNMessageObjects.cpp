// The carrier segment of persons with identifiers (XCN) (ZZ1).
#include "hl7/segments/HL7XCNMessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"

namespace halyard {

void THL7ZZ1::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierItems(*this, source, "IZZ1", &IZZ1::XCN_count, &IZZ1::getXCN, &IZZ1::setXCN);
}

void RegisterHL7XCNMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ1", MakeHL7Segment<THL7ZZ1>);
}

}  // namespace halyard
