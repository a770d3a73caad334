// The document header TXA: its segment class, its interface ITXA and the copy routine its HL7Assign
// calls.
#pragma once

#include "hl7/THL7TXAGen.h"

namespace halyard {

// Every field in field order from source into dest: TXA-5, 8, 10 and 23 as whole lists (exactly
// the source's repeats), TXA-14 and TXA-22 repeat by repeat over the source's count (further
// repeats of dest stay), the rest getter to setter. Nothing for a null side, nor between two
// objects over the same segment, whose lists the copy would empty before reading them.
void CopyTXAFields(const TRef<ITXA>& source, const TRef<ITXA>& dest);

// HL7Assign raises "Source should support ITXA" for a source without the interface, a null one
// included, then copies with CopyTXAFields; customWrite and the version are not used.
class THL7TXA : public THL7TXAGen {
 public:
  using THL7TXAGen::THL7TXAGen;
};

}  // namespace halyard
