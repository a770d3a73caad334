// The carrier segment of extended identifiers (CX) (ZZ6).
#include "hl7/segments/HL7CXMessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ6::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierList(*this, source, "IZZ6", &IZZ6::GetCX_List, AssignCXList);
}

void RegisterHL7CXMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ6", MakeHL7Segment<THL7ZZ6>);
}

}  // namespace halyard
