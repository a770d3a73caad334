// The embedded query and stored-procedure segments (EQL, ERQ, SPR, VTQ) and the table row
// definition (RDF): generated fields; their copy routines are in hl7/model/HL7TypesSegmentAssign.h.
#pragma once

#include "hl7/THL7EQLGen.h"
#include "hl7/THL7ERQGen.h"
#include "hl7/THL7RDFGen.h"
#include "hl7/THL7SPRGen.h"
#include "hl7/THL7VTQGen.h"

namespace halyard {

class THL7EQL : public THL7EQLGen {
 public:
  using THL7EQLGen::THL7EQLGen;
};

class THL7ERQ : public THL7ERQGen {
 public:
  using THL7ERQGen::THL7ERQGen;
};

class THL7SPR : public THL7SPRGen {
 public:
  using THL7SPRGen::THL7SPRGen;
};

class THL7VTQ : public THL7VTQGen {
 public:
  using THL7VTQGen::THL7VTQGen;
};

class THL7RDF : public THL7RDFGen {
 public:
  using THL7RDFGen::THL7RDFGen;
};

}  // namespace halyard
