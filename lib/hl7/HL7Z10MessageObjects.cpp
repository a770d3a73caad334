// The carrier segment of structured numerics (Z10).
#include "hl7/HL7Z10MessageObjects.h"

#include "hl7/HL7CarrierAssign.h"

namespace halyard {

// Copies SN values by index from a source Z10, whatever the two unnamed arguments say, and
// registers the class by name.
void THL7Z10::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZ10> from = RequireCarrierSource<IZ10>(source, "IZ10");
  const std::int32_t count = from->SN_count();
  // A source count of 0 writes nothing.
  for (std::int32_t index = 0; index < count; ++index) setSN(index, from->getSN(index));
}

void RegisterHL7Z10MessageObjects() {
  RegisterHL7SegmentClass("THL7Z10", MakeHL7Segment<THL7Z10>);
}

}  // namespace halyard
