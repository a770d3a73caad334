// The decision-support object segment of the system's own (ZDS).
// The class over its generated fields, its copy routine and its registration.
#pragma once

#include "hl7/THL7ZDSGen.h"

namespace halyard {

// Copies field by field in field order; the keywords end with the source's.
// Nothing for a null side, or when both are the same segment of one message.
void CopyZDSFields(const TRef<IZDS>& source, const TRef<IZDS>& dest);

// Its HL7Assign raises "Source should support IZDS" for a null source or one without IZDS,
// and otherwise copies with AssignZDS (declared with the generated copy routines), which is
// CopyZDSFields whatever customWrite and the version say.
class THL7ZDS : public THL7ZDSGen {
 public:
  using THL7ZDSGen::THL7ZDSGen;
};

// Registers THL7ZDS by its name.
void RegisterHL7ZDSMessageObjects();

}  // namespace halyard
