// The report shortcut segment of the system's own (ZSC).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZSCGen.h"

namespace halyard {

// Copies the eleven fields in field order, as the shortcut store does to replace a shortcut.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZSCFields(const TRef<IZSC>& source, const TRef<IZSC>& dest);

// Its HL7Assign raises "Source should support IZSC" for a null source or one without IZSC,
// and otherwise copies with AssignZSC (declared with the generated copy routines), which is
// CopyZSCFields whatever customWrite and the version say.
class THL7ZSC : public THL7ZSCGen {
 public:
  using THL7ZSCGen::THL7ZSCGen;
};

// Registers THL7ZSC by its name.
void RegisterHL7ZSCMessageObjects();

}  // namespace halyard
