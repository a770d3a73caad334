// The report template segment of the system's own (ZRT).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZRTGen.h"

namespace halyard {

// Copies field by field in field order: the template types whole, the embedded fonts repeat by
// repeat (further repeats of the destination stay); the status (field 40) is not copied.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZRTFields(const TRef<IZRT>& source, const TRef<IZRT>& dest);

// Its HL7Assign raises "Source should support IZRT" for a null source or one without IZRT,
// and otherwise copies with AssignZRT (declared with the generated copy routines), which is
// CopyZRTFields whatever customWrite and the version say.
class THL7ZRT : public THL7ZRTGen {
 public:
  using THL7ZRTGen::THL7ZRTGen;
};

// Registers THL7ZRT by its name.
void RegisterHL7ZRTMessageObjects();

}  // namespace halyard
