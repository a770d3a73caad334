// The carrier segment of entity identifiers (EI) (ZZ9).
#include "hl7/HL7ZZ9MessageObjects.h"

#include "hl7/HL7CarrierAssign.h"

namespace halyard {

void THL7ZZ9::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ9> from = RequireCarrierSource<IZZ9>(source, "IZZ9");
  const std::int32_t count = from->EI_count();
  for (std::int32_t index = 0; index < count; ++index) setEI(index, from->getEI(index));
}

void RegisterHL7ZZ9MessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ9", MakeHL7Segment<THL7ZZ9>);
}

}  // namespace halyard
