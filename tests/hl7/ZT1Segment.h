// The test segment ZT1 written by hand over its generated base, the way a segment with
// behaviour of its own is written. Its copy routine AssignZT1 is generated from the table.
#pragma once

#include "hl7test/THL7ZT1Gen.h"

namespace halyard {

class THL7ZT1 : public THL7ZT1Gen {
 public:
  using THL7ZT1Gen::THL7ZT1Gen;
  // Behaviour beside the generated members: the remarks joined by "; ".
  std::string RemarksText();
};

}  // namespace halyard
