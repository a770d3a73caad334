// The user segments of the system's own (ZUA, ZUS): generated fields; their copy routines are in
// hl7/model/HL7TypesSegmentAssign.h. Their security token and password hash never reach a debug text.
#pragma once

#include "hl7/THL7ZUAGen.h"
#include "hl7/THL7ZUSGen.h"

namespace halyard {

class THL7ZUA : public THL7ZUAGen {
 public:
  using THL7ZUAGen::THL7ZUAGen;
};

class THL7ZUS : public THL7ZUSGen {
 public:
  using THL7ZUSGen::THL7ZUSGen;
};

}  // namespace halyard
