// The master-file segments (MFI, MFE, MFA) and the institution date composite of the staff
// segment: generated fields with the copy routines their HL7Assign calls.
#pragma once

#include "hl7/THL7CM_STFGen.h"
#include "hl7/THL7MFAGen.h"
#include "hl7/THL7MFEGen.h"
#include "hl7/THL7MFIGen.h"

namespace halyard {

// The segment copy rule: without customWrite nothing for the same object or a null side and the
// whole text between two segment objects; otherwise every field through the interface.
void AssignMFI(const TRef<IMFI>& source, const TRef<IMFI>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignMFE(const TRef<IMFE>& source, const TRef<IMFE>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignMFA(const TRef<IMFA>& source, const TRef<IMFA>& dest, bool customWrite,
               THL7Version hl7Version);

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
