// The graph definition segment of the system's own (ZGD).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZGDGen.h"

namespace halyard {

// Copies the ten fields in field order; authors, clinical areas and codes end with the source's.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZGDFields(const TRef<IZGD>& source, const TRef<IZGD>& dest);

// Its HL7Assign raises "Source should support IZGD" for a null source or one without IZGD,
// and otherwise copies with AssignZGD (declared with the generated copy routines), which is
// CopyZGDFields whatever customWrite and the version say.
class THL7ZGD : public THL7ZGDGen {
 public:
  using THL7ZGDGen::THL7ZGDGen;
};

// Registers THL7ZGD by its name.
void RegisterHL7ZGDMessageObjects();

}  // namespace halyard
