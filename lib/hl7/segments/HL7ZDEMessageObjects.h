// The archetype data element segment of the system's own (ZDE).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZDEGen.h"

namespace halyard {

// Copies field by field in field order: value types and match codes whole, the units repeat by
// repeat (further repeats of the destination stay).
// Nothing for a null side, or when both are the same segment of one message.
void CopyZDEFields(const TRef<IZDE>& source, const TRef<IZDE>& dest);

// Its HL7Assign raises "Source should support IZDE" for a null source or one without IZDE,
// and otherwise copies with AssignZDE (declared with the generated copy routines), which is
// CopyZDEFields whatever customWrite and the version say.
class THL7ZDE : public THL7ZDEGen {
 public:
  using THL7ZDEGen::THL7ZDEGen;
};

// Registers THL7ZDE by its name.
void RegisterHL7ZDEMessageObjects();

}  // namespace halyard
