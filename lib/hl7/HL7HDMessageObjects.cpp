// The carrier segments of designators (ZZ7) and reference pointers (ZZ8).
#include "hl7/HL7HDMessageObjects.h"

#include "hl7/HL7CarrierAssign.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

void THL7ZZ7::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ7> from = RequireCarrierSource<IZZ7>(source, "IZZ7");
  // The list copy empties this field before it reads the source: from this very segment it would
  // lose every value, so that copy is left undone.
  if (IsSameCarrierSegment(*this, from)) return;
  AssignHDList(from->GetHD_List(), GetHD_List());
}

void THL7ZZ8::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ8> from = RequireCarrierSource<IZZ8>(source, "IZZ8");
  const std::int32_t count = from->Reference_Pointer_count();
  for (std::int32_t index = 0; index < count; ++index) setReference_Pointer(index, from->getReference_Pointer(index));
}

void RegisterHL7HDMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ7", MakeHL7Segment<THL7ZZ7>);
  RegisterHL7SegmentClass("THL7ZZ8", MakeHL7Segment<THL7ZZ8>);
}

}  // namespace halyard
