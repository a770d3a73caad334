// The carrier segment of telecommunication numbers (XTN) (ZZ5).
#include "hl7/HL7XTNMessageObjects.h"

#include "hl7/HL7CarrierAssign.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ5::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ5> from = RequireCarrierSource<IZZ5>(source, "IZZ5");
  // The list copy empties this field before it reads the source: from this very segment it would
  // lose every value, so that copy is left undone.
  if (IsSameCarrierSegment(*this, from)) return;
  AssignXTNList(from->GetXTN_List(), GetXTN_List());
}

void RegisterHL7XTNMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ5", MakeHL7Segment<THL7ZZ5>);
}

}  // namespace halyard
