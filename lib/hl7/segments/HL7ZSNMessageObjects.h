// The SNOMED CT concept segment of the system's own (ZSN).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZSNGen.h"

namespace halyard {

// Copies field by field in field order: the lists whole, the qualifiers repeat by repeat (further
// repeats of the destination stay); the parents (field 14) are not copied.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZSNFields(const TRef<IZSN>& source, const TRef<IZSN>& dest);

// Its HL7Assign raises "Source should support IZSN" for a null source or one without IZSN,
// and otherwise copies with AssignZSN (declared with the generated copy routines), which is
// CopyZSNFields whatever customWrite and the version say.
class THL7ZSN : public THL7ZSNGen {
 public:
  using THL7ZSNGen::THL7ZSNGen;
};

// Registers THL7ZSN by its name.
void RegisterHL7ZSNMessageObjects();

}  // namespace halyard
