// The message-source exception rule segment of the system's own (ZME).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZMEGen.h"

namespace halyard {

// Copies the eight fields in field order, the two HDs component by component. Nothing for a
// null side, or when both are the same segment of one message.
void CopyZMEFields(const TRef<IZME>& source, const TRef<IZME>& dest);

// Its HL7Assign raises "Source should support IZME" for a null source or one without IZME,
// and otherwise copies with AssignZME (declared with the generated copy routines), which is
// CopyZMEFields whatever customWrite and the version say.
class THL7ZME : public THL7ZMEGen {
 public:
  using THL7ZMEGen::THL7ZMEGen;
};

// Registers THL7ZME by its name.
void RegisterHL7ZMEMessageObjects();

}  // namespace halyard
