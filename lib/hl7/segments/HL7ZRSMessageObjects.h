// The report link segment of the system's own (ZRS).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZRSGen.h"

namespace halyard {

// Copies the six fields in field order.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZRSFields(const TRef<IZRS>& source, const TRef<IZRS>& dest);

// Its HL7Assign raises "Source should support IZRS" for a null source or one without IZRS,
// and otherwise copies with AssignZRS (declared with the generated copy routines), which is
// CopyZRSFields whatever customWrite and the version say.
class THL7ZRS : public THL7ZRSGen {
 public:
  using THL7ZRSGen::THL7ZRSGen;
};

// Registers THL7ZRS by its name.
void RegisterHL7ZRSMessageObjects();

}  // namespace halyard
