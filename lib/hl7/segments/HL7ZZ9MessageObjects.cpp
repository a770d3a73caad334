// The carrier segment of entity identifiers (EI) (ZZ9).
#include "hl7/segments/HL7ZZ9MessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"

namespace halyard {

void THL7ZZ9::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierItems(*this, source, "IZZ9", &IZZ9::EI_count, &IZZ9::getEI, &IZZ9::setEI);
}

void RegisterHL7ZZ9MessageObjects() {
  RegisterHL7SegmentClass("THL7ZZ9", MakeHL7Segment<THL7ZZ9>);
}

}  // namespace halyard
