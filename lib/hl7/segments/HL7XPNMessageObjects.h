// The carrier segment of person names (XPN) (ZZ3).
#pragma once

#include "hl7/THL7ZZ3Gen.h"

namespace halyard {

// Copies the source's whole list in place of this segment's (empties it, then every item of
// the source); from itself (or another object over the same segment) nothing changes. A source
// without IZZ3 raises "Source should support IZZ3" and changes nothing.
class THL7ZZ3 : public THL7ZZ3Gen {
 public:
  using THL7ZZ3Gen::THL7ZZ3Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7XPNMessageObjects();

}  // namespace halyard
