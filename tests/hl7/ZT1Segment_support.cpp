// The hand-written part of the test segment ZT1.
#include "hl7/ZT1Segment.h"

namespace halyard {

std::string THL7ZT1::RemarksText() {
  std::string text;
  for (std::int32_t index = 0; index < Remark_Count(); ++index)
    text += (index ? "; " : "") + GetRemark(index);
  return text;
}

}  // namespace halyard
