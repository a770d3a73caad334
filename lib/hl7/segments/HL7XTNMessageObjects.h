// The carrier segment of telecommunication numbers (XTN) (ZZ5).
#pragma once

#include "hl7/THL7ZZ5Gen.h"

namespace halyard {

// Copies the source's whole list in place of this segment's (empties it, then every item of
// the source); from itself (or another object over the same segment) nothing changes. A source
// without IZZ5 raises "Source should support IZZ5" and changes nothing.
class THL7ZZ5 : public THL7ZZ5Gen {
 public:
  using THL7ZZ5Gen::THL7ZZ5Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7XTNMessageObjects();

}  // namespace halyard
