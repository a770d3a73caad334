// The archetype term binding segment of the system's own (ZTB).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZTBGen.h"

namespace halyard {

// Copies the three fields in field order.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZTBFields(const TRef<IZTB>& source, const TRef<IZTB>& dest);

// Its HL7Assign raises "Source should support IZTB" for a null source or one without IZTB,
// and otherwise copies with AssignZTB (declared with the generated copy routines), which is
// CopyZTBFields whatever customWrite and the version say.
class THL7ZTB : public THL7ZTBGen {
 public:
  using THL7ZTBGen::THL7ZTBGen;
};

// Registers THL7ZTB by its name.
void RegisterHL7ZTBMessageObjects();

}  // namespace halyard
