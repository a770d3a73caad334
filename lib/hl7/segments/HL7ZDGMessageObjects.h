// The archetype node segment of the system's own (ZDG).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZDGGen.h"

namespace halyard {

// Copies the sixteen fields in field order; class modifiers and match codes end with the source's.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZDGFields(const TRef<IZDG>& source, const TRef<IZDG>& dest);

// Its HL7Assign raises "Source should support IZDG" for a null source or one without IZDG,
// and otherwise copies with AssignZDG (declared with the generated copy routines), which is
// CopyZDGFields whatever customWrite and the version say.
class THL7ZDG : public THL7ZDGGen {
 public:
  using THL7ZDGGen::THL7ZDGGen;
};

// Registers THL7ZDG by its name.
void RegisterHL7ZDGMessageObjects();

}  // namespace halyard
