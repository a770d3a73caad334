// The pharmacy dispense segment RXD: its segment class, its interface IRXD and the copy routine its
// HL7Assign calls.
#pragma once

#include "hl7/THL7RXDGen.h"

namespace halyard {

// Every field in field order from source into dest: the repeating fields as whole lists (exactly
// the source's repeats), the rest getter to setter. Nothing for a null side, nor between two
// objects over the same segment, whose lists the copy would empty before reading them.
void CopyRXDFields(const TRef<IRXD>& source, const TRef<IRXD>& dest);

// HL7Assign raises "Source should support IRXD" for a source without the interface, a null one
// included, then copies with CopyRXDFields; customWrite and the version are not used.
class THL7RXD : public THL7RXDGen {
 public:
  using THL7RXDGen::THL7RXDGen;
};

}  // namespace halyard
