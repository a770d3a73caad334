// The carrier segment of persons with identifiers (XCN) (ZZ1).
#include "hl7/HL7XCNMessageObjects.h"

#include "hl7/HL7CarrierAssign.h"

namespace halyard {

void THL7ZZ1::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ1> from = RequireCarrierSource<IZZ1>(source, "IZZ1");
  const std::int32_t count = from->XCN_count();
  for (std::int32_t index = 0; index < count; ++index) setXCN(index, from->getXCN(index));
}

void RegisterHL7XCNMessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ1", MakeHL7Segment<THL7ZZ1>);
}

}  // namespace halyard
