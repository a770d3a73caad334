// The carrier segment of coded elements (CE) (ZZ4).
#pragma once

#include "hl7/THL7ZZ4Gen.h"

namespace halyard {

// Copies the source's whole list in place of this segment's (empties it, then every item of
// the source); from itself (or another object over the same segment) nothing changes. A source
// without IZZ4 raises "Source should support IZZ4" and changes nothing.
class THL7ZZ4 : public THL7ZZ4Gen {
 public:
  using THL7ZZ4Gen::THL7ZZ4Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7CEMessageObjects();

}  // namespace halyard
