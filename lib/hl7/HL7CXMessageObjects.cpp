// The carrier segment of extended identifiers (CX) (ZZ6).
#include "hl7/HL7CXMessageObjects.h"

#include "hl7/HL7CarrierAssign.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ6::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ6> from = RequireCarrierSource<IZZ6>(source, "IZZ6");
  // The list copy empties this field before it reads the source: from this very segment it would
  // lose every value, so that copy is left undone.
  if (IsSameCarrierSegment(*this, from)) return;
  AssignCXList(from->GetCX_List(), GetCX_List());
}

void RegisterHL7CXMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ6", MakeHL7Segment<THL7ZZ6>);
}

}  // namespace halyard
