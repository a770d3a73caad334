// The archetype constraint binding segment of the system's own (ZCB).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZCBGen.h"

namespace halyard {

// Copies the three fields in field order.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZCBFields(const TRef<IZCB>& source, const TRef<IZCB>& dest);

// Its HL7Assign raises "Source should support IZCB" for a null source or one without IZCB,
// and otherwise copies with AssignZCB (declared with the generated copy routines), which is
// CopyZCBFields whatever customWrite and the version say.
class THL7ZCB : public THL7ZCBGen {
 public:
  using THL7ZCBGen::THL7ZCBGen;
};

// Registers THL7ZCB by its name.
void RegisterHL7ZCBMessageObjects();

}  // namespace halyard
