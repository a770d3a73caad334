// The pharmacy order segments RXO, RXR and RXC; their copy routines are in
// hl7/model/HL7TypesSegmentAssign.h.
#pragma once

#include "hl7/THL7RXCGen.h"
#include "hl7/THL7RXOGen.h"
#include "hl7/THL7RXRGen.h"

namespace halyard {

class THL7RXO : public THL7RXOGen {
 public:
  using THL7RXOGen::THL7RXOGen;
};

class THL7RXR : public THL7RXRGen {
 public:
  using THL7RXRGen::THL7RXRGen;
};

class THL7RXC : public THL7RXCGen {
 public:
  using THL7RXCGen::THL7RXCGen;
};

}  // namespace halyard
