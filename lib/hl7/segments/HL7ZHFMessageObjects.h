// The header-and-footer template segment of the system's own (ZHF).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZHFGen.h"

namespace halyard {

// Copies field by field in field order: providers and reports whole, embedded fonts and logos
// repeat by repeat (further repeats of the destination stay).
// Nothing for a null side, or when both are the same segment of one message.
void CopyZHFFields(const TRef<IZHF>& source, const TRef<IZHF>& dest);

// Its HL7Assign raises "Source should support IZHF" for a null source or one without IZHF,
// and otherwise copies with AssignZHF (declared with the generated copy routines), which is
// CopyZHFFields whatever customWrite and the version say.
class THL7ZHF : public THL7ZHFGen {
 public:
  using THL7ZHFGen::THL7ZHFGen;
};

// Registers THL7ZHF by its name.
void RegisterHL7ZHFMessageObjects();

}  // namespace halyard
