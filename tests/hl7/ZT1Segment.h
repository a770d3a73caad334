// The test segment ZT1 written by hand over its generated base, the way a segment with
// behaviour of its own is written, with the copy routine its HL7Assign calls.
#pragma once

#include "hl7test/THL7ZT1Gen.h"

namespace halyard {

// The segment copy rule: without customWrite, nothing for the same object or a null side, the
// whole text between two segment objects; otherwise Set_ID and the remarks field by field.
void AssignZT1(const TRef<IZT1>& source, const TRef<IZT1>& dest, bool customWrite,
               THL7Version hl7Version);

class THL7ZT1 : public THL7ZT1Gen {
 public:
  using THL7ZT1Gen::THL7ZT1Gen;
  // Behaviour beside the generated members: the remarks joined by "; ".
  std::string RemarksText();
};

}  // namespace halyard
