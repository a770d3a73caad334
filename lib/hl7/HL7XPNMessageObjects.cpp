// The carrier segment of person names (XPN) (ZZ3).
#include "hl7/HL7XPNMessageObjects.h"

#include "hl7/HL7CarrierAssign.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ3::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ3> from = RequireCarrierSource<IZZ3>(source, "IZZ3");
  // The list copy empties this field before it reads the source: from this very segment it would
  // lose every value, so that copy is left undone.
  if (IsSameCarrierSegment(*this, from)) return;
  AssignXPNList(from->XPN_List(), XPN_List());
}

void RegisterHL7XPNMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ3", MakeHL7Segment<THL7ZZ3>);
}

}  // namespace halyard
