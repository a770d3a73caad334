// The patient-care segments of referrals: goals (GOL), problems (PRB), pathways (PTH), roles (ROL)
// and variances (VAR), with the copy routines their HL7Assign calls.
#pragma once

#include "hl7/THL7GOLGen.h"
#include "hl7/THL7PRBGen.h"
#include "hl7/THL7PTHGen.h"
#include "hl7/THL7ROLGen.h"
#include "hl7/THL7VARGen.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Copy routines
// Every field in field order, single fields getter to setter and repeating fields as whole lists
// (the destination ends with exactly the source's repeats). Nothing for a null side, nor between
// two objects over the same segment, whose lists the copy would empty before reading them.

void CopyGOLFields(const TRef<IGOL>& source, const TRef<IGOL>& dest);
void CopyPRBFields(const TRef<IPRB>& source, const TRef<IPRB>& dest);
void CopyPTHFields(const TRef<IPTH>& source, const TRef<IPTH>& dest);
void CopyROLFields(const TRef<IROL>& source, const TRef<IROL>& dest);
void CopyVARFields(const TRef<IVAR>& source, const TRef<IVAR>& dest);

// ---------------------------------------------------------------------------------------------
// Segment classes
// The generated HL7Assign raises "Source should support I<SEG>" for a source without the segment's
// interface (a null one included), then copies with the routine above; customWrite and the version
// are not used.

class THL7GOL : public THL7GOLGen {
 public:
  using THL7GOLGen::THL7GOLGen;
};

class THL7PRB : public THL7PRBGen {
 public:
  using THL7PRBGen::THL7PRBGen;
};

class THL7PTH : public THL7PTHGen {
 public:
  using THL7PTHGen::THL7PTHGen;
};

class THL7ROL : public THL7ROLGen {
 public:
  using THL7ROLGen::THL7ROLGen;
};

class THL7VAR : public THL7VARGen {
 public:
  using THL7VARGen::THL7VARGen;
};

// Registers the five classes under "THL7" + their segment IDs.
void RegisterHL7PatientCareMessageObjects();

}  // namespace halyard
