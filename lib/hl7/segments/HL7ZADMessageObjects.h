// The archetype description segment of the system's own (ZAD).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZADGen.h"

namespace halyard {

// Copies field by field in field order; the authors and the update dates end with the source's.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZADFields(const TRef<IZAD>& source, const TRef<IZAD>& dest);

// Its HL7Assign raises "Source should support IZAD" for a null source or one without IZAD,
// and otherwise copies with AssignZAD (declared with the generated copy routines), which is
// CopyZADFields whatever customWrite and the version say.
class THL7ZAD : public THL7ZADGen {
 public:
  using THL7ZADGen::THL7ZADGen;
};

// Registers THL7ZAD by its name.
void RegisterHL7ZADMessageObjects();

}  // namespace halyard
