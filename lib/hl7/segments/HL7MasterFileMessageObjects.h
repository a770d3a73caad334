// The master-file segments (MFI, MFE, MFA) and the institution date composite of the staff
// segment: generated fields; their copy routines are generated (hl7/model/HL7TypesSegmentAssign.h).
#pragma once

#include "hl7/THL7CM_STFGen.h"
#include "hl7/THL7MFAGen.h"
#include "hl7/THL7MFEGen.h"
#include "hl7/THL7MFIGen.h"

namespace halyard {

class THL7MFI : public THL7MFIGen {
 public:
  using THL7MFIGen::THL7MFIGen;
};

class THL7MFE : public THL7MFEGen {
 public:
  using THL7MFEGen::THL7MFEGen;
};

class THL7MFA : public THL7MFAGen {
 public:
  using THL7MFAGen::THL7MFAGen;
};

}  // namespace halyard
