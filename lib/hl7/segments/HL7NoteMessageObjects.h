// Notes and comments (NTE), addenda (ADD) and continuation pointers (DSC): generated fields; their
// copy routines are in hl7/model/HL7TypesSegmentAssign.h.
#pragma once

#include "hl7/THL7ADDGen.h"
#include "hl7/THL7DSCGen.h"
#include "hl7/THL7NTEGen.h"

namespace halyard {

class THL7NTE : public THL7NTEGen {
 public:
  using THL7NTEGen::THL7NTEGen;
};

class THL7ADD : public THL7ADDGen {
 public:
  using THL7ADDGen::THL7ADDGen;
};

class THL7DSC : public THL7DSCGen {
 public:
  using THL7DSCGen::THL7DSCGen;
};

}  // namespace halyard
