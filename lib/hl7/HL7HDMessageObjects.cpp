// The carrier segments of designators and reference pointers (ZZ8).
#include "hl7/HL7HDMessageObjects.h"

#include "hl7/HL7CarrierAssign.h"

namespace halyard {

void THL7ZZ8::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ8> from = RequireCarrierSource<IZZ8>(source, "IZZ8");
  const std::int32_t count = from->Reference_Pointer_count();
  for (std::int32_t index = 0; index < count; ++index) setReference_Pointer(index, from->getReference_Pointer(index));
}

void RegisterHL7HDMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ8", MakeHL7Segment<THL7ZZ8>);
}

}  // namespace halyard
