// The carrier segment of addresses (XAD) (ZZ2).
#include "hl7/HL7XADMessageobjects.h"

#include "hl7/HL7CarrierAssign.h"

namespace halyard {

// Copies XAD values index by index from a source ZZ2 and registers the class by name.
void THL7ZZ2::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  TRef<IZZ2> from = RequireCarrierSource<IZZ2>(source, "IZZ2");
  const std::int32_t count = from->XAD_count();
  // Nothing is emptied first: this loop leaves entries past the source's count alone.
  for (std::int32_t index = 0; index < count; ++index) setXAD(index, from->getXAD(index));
}

void RegisterHL7XADMessageobjects() {
  RegisterHL7SegmentClass("THL7ZZ2", MakeHL7Segment<THL7ZZ2>);
}

}  // namespace halyard
