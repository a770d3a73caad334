// Notes and comments (NTE), addenda (ADD) and continuation pointers (DSC): generated fields with
// the copy routines their HL7Assign calls.
#pragma once

#include "hl7/THL7ADDGen.h"
#include "hl7/THL7DSCGen.h"
#include "hl7/THL7NTEGen.h"

namespace halyard {

// The segment copy rule: without customWrite nothing for the same object or a null side and the
// whole text between two segment objects; otherwise the set ID, the source and the comment lines
// (the destination keeps exactly the source's lines).
void AssignNTE(const TRef<INTE>& source, const TRef<INTE>& dest, bool customWrite,
               THL7Version hl7Version);
// Only the whole text between two different segment objects without customWrite; nothing else.
void AssignADD(const TRef<IADD>& source, const TRef<IADD>& dest, bool customWrite,
               THL7Version hl7Version);
// Always field by field, whatever customWrite says; nothing for a null side.
void AssignDSC(const TRef<IDSC>& source, const TRef<IDSC>& dest, bool customWrite,
               THL7Version hl7Version);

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
