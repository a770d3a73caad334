// The embedded query and stored-procedure segments (EQL, ERQ, SPR, VTQ) and the table row
// definition (RDF): generated fields with the copy routines their HL7Assign calls.
#pragma once

#include "hl7/THL7EQLGen.h"
#include "hl7/THL7ERQGen.h"
#include "hl7/THL7RDFGen.h"
#include "hl7/THL7SPRGen.h"
#include "hl7/THL7VTQGen.h"

namespace halyard {

// EQL, SPR and VTQ copy only as whole text: without customWrite between two different segment
// objects; in every other case nothing is copied.
void AssignEQL(const TRef<IEQL>& source, const TRef<IEQL>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignSPR(const TRef<ISPR>& source, const TRef<ISPR>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignVTQ(const TRef<IVTQ>& source, const TRef<IVTQ>& dest, bool customWrite,
               THL7Version hl7Version);
// The segment copy rule; field by field ERQ copies its tag, event and each parameter by index,
// RDF its column count and each column description by index (further repeats stay).
void AssignERQ(const TRef<IERQ>& source, const TRef<IERQ>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignRDF(const TRef<IRDF>& source, const TRef<IRDF>& dest, bool customWrite,
               THL7Version hl7Version);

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
