// The carrier segment of telecommunication numbers (XTN) (ZZ5).
#include "hl7/segments/HL7XTNMessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ5::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierList(*this, source, "IZZ5", &IZZ5::GetXTN_List, AssignXTNList);
}

void RegisterHL7XTNMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ5", MakeHL7Segment<THL7ZZ5>);
}

}  // namespace halyard
