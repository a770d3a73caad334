// The archetype constraint definition segment of the system's own (ZCD).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZCDGen.h"

namespace halyard {

// Copies the four fields in field order.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZCDFields(const TRef<IZCD>& source, const TRef<IZCD>& dest);

// Its HL7Assign raises "Source should support IZCD" for a null source or one without IZCD,
// and otherwise copies with AssignZCD (declared with the generated copy routines), which is
// CopyZCDFields whatever customWrite and the version say.
class THL7ZCD : public THL7ZCDGen {
 public:
  using THL7ZCDGen::THL7ZCDGen;
};

// Registers THL7ZCD by its name.
void RegisterHL7ZCDMessageObjects();

}  // namespace halyard
