// The archetype term definition segment of the system's own (ZTD).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZTDGen.h"

namespace halyard {

// Copies the six fields in field order.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZTDFields(const TRef<IZTD>& source, const TRef<IZTD>& dest);

// Its HL7Assign raises "Source should support IZTD" for a null source or one without IZTD,
// and otherwise copies with AssignZTD (declared with the generated copy routines), which is
// CopyZTDFields whatever customWrite and the version say.
class THL7ZTD : public THL7ZTDGen {
 public:
  using THL7ZTDGen::THL7ZTDGen;
};

// Registers THL7ZTD by its name.
void RegisterHL7ZTDMessageObjects();

}  // namespace halyard
