// The carrier segment of extended identifiers (CX) (ZZ6).
#pragma once

#include "hl7/THL7ZZ6Gen.h"

namespace halyard {

// Copies the source's whole list in place of this segment's (empties it, then every item of
// the source); from itself (or another object over the same segment) nothing changes. A source
// without IZZ6 raises "Source should support IZZ6" and changes nothing.
class THL7ZZ6 : public THL7ZZ6Gen {
 public:
  using THL7ZZ6Gen::THL7ZZ6Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7CXMessageObjects();

}  // namespace halyard
