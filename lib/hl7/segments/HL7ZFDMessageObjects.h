// The merge-field definition segment of the system's own (ZFD).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZFDGen.h"

namespace halyard {

// Copies the eleven fields in field order; the OBX value types end with the source's.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZFDFields(const TRef<IZFD>& source, const TRef<IZFD>& dest);

// Its HL7Assign raises "Source should support IZFD" for a null source or one without IZFD,
// and otherwise copies with AssignZFD (declared with the generated copy routines), which is
// CopyZFDFields whatever customWrite and the version say.
class THL7ZFD : public THL7ZFDGen {
 public:
  using THL7ZFDGen::THL7ZFDGen;
};

// Registers THL7ZFD by its name.
void RegisterHL7ZFDMessageObjects();

}  // namespace halyard
