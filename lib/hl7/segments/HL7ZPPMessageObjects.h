// The practice profile segment of the system's own (ZPP).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZPPGen.h"

namespace halyard {

class THL7ZPP;

// Copies field by field in field order, as the editing model does to replace its ZPP: every list
// whole (the destination ends with the source's repeats), Public_Info repeat by repeat (further
// repeats of the destination stay).
// Nothing for a null side, or when both are the same segment of one message.
void CopyZPPFields(const TRef<IZPP>& source, const TRef<THL7ZPP>& dest);

// Its HL7Assign raises "Source should support IZPP" for a null source or one without IZPP,
// and otherwise copies with AssignZPP (declared with the generated copy routines), which is
// CopyZPPFields whatever customWrite and the version say.
class THL7ZPP : public THL7ZPPGen {
 public:
  using THL7ZPPGen::THL7ZPPGen;
};

// Registers THL7ZPP by its name.
void RegisterHL7ZPPMessageObjects();

}  // namespace halyard
