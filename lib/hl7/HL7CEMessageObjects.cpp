// The carrier segment of coded elements (CE) (ZZ4).
#include "hl7/HL7CEMessageObjects.h"

#include "hl7/HL7CarrierAssign.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ4::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ4> from = RequireCarrierSource<IZZ4>(source, "IZZ4");
  // The list copy empties this field before it reads the source: from this very segment it would
  // lose every value, so that copy is left undone.
  if (IsSameCarrierSegment(*this, from)) return;
  AssignCEList(from->CE_List(), CE_List());
}

void RegisterHL7CEMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ4", MakeHL7Segment<THL7ZZ4>);
}

}  // namespace halyard
