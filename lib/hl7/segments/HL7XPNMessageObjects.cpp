// The carrier segment of person names (XPN) (ZZ3).
#include "hl7/segments/HL7XPNMessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ3::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierList(*this, source, "IZZ3", &IZZ3::XPN_List, AssignXPNList);
}

void RegisterHL7XPNMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ3", MakeHL7Segment<THL7ZZ3>);
}

}  // namespace halyard
