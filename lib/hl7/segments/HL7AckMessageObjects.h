// The acknowledgement and event segments (MSA, ERR, QAK, EVN): generated fields; their copy
// routines are generated (hl7/model/HL7TypesSegmentAssign.h).
#pragma once

#include "hl7/THL7ERRGen.h"
#include "hl7/THL7EVNGen.h"
#include "hl7/THL7MSAGen.h"
#include "hl7/THL7QAKGen.h"

namespace halyard {

class THL7MSA : public THL7MSAGen {
 public:
  using THL7MSAGen::THL7MSAGen;
};

class THL7ERR : public THL7ERRGen {
 public:
  using THL7ERRGen::THL7ERRGen;
};

class THL7QAK : public THL7QAKGen {
 public:
  using THL7QAKGen::THL7QAKGen;
};

class THL7EVN : public THL7EVNGen {
 public:
  using THL7EVNGen::THL7EVNGen;
};

}  // namespace halyard
