// The carrier segment of coded elements (CE) (ZZ4).
#include "hl7/segments/HL7CEMessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ4::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierList(*this, source, "IZZ4", &IZZ4::CE_List, AssignCEList);
}

void RegisterHL7CEMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ4", MakeHL7Segment<THL7ZZ4>);
}

}  // namespace halyard
