// The coded tree segment of the system's own (ZTV).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZTVGen.h"

namespace halyard {

// Copies the four fields in field order.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZTVFields(const TRef<IZTV>& source, const TRef<IZTV>& dest);

// Its HL7Assign raises "Source should support IZTV" for a null source or one without IZTV,
// and otherwise copies with AssignZTV (declared with the generated copy routines), which is
// CopyZTVFields whatever customWrite and the version say.
class THL7ZTV : public THL7ZTVGen {
 public:
  using THL7ZTVGen::THL7ZTVGen;
};

// Registers THL7ZTV by its name.
void RegisterHL7ZTVMessageObjects();

}  // namespace halyard
