// The hand-written part of the test segment ZT1.
#include "hl7/ZT1Segment.h"

#include "hl7/HL7TypesAssign.h"

namespace halyard {

void AssignZT1(const TRef<IZT1>& source, const TRef<IZT1>& dest, bool customWrite,
               THL7Version) {
  if (!customWrite) {
    if (!source || !dest || SameObject(source.get(), dest.get())) return;
    TRef<IHL7Segment> from = Supports<IHL7Segment>(source);
    TRef<IHL7Segment> to = Supports<IHL7Segment>(dest);
    if (from && to) {
      to->SetSegmentString(from->GetSegmentString());
      return;
    }
  }
  dest->SetSet_ID(source->GetSet_ID());
  AssignStringList(source->GetRemark_List(), dest->GetRemark_List());
}

std::string THL7ZT1::RemarksText() {
  std::string text;
  for (std::int32_t index = 0; index < Remark_Count(); ++index)
    text += (index ? "; " : "") + GetRemark(index);
  return text;
}

}  // namespace halyard
