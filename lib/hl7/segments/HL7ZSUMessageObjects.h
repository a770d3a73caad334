// The server update segment of the system's own (ZSU).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZSUGen.h"

namespace halyard {

// Copies field by field in the interface's order; the two URL lists end with the source's URLs.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZSUFields(const TRef<IZSU>& source, const TRef<IZSU>& dest);

// Its HL7Assign raises "Source should support IZSU" for a null source or one without IZSU,
// and otherwise copies with AssignZSU (declared with the generated copy routines), which is
// CopyZSUFields whatever customWrite and the version say.
class THL7ZSU : public THL7ZSUGen {
 public:
  using THL7ZSUGen::THL7ZSUGen;
};

// Registers THL7ZSU by its name.
void RegisterHL7ZSUMessageObjects();

}  // namespace halyard
