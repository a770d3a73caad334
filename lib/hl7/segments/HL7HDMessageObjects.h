// The carrier segments of designators (ZZ7) and reference pointers (ZZ8).
#pragma once

#include "hl7/THL7ZZ7Gen.h"
#include "hl7/THL7ZZ8Gen.h"

namespace halyard {

// Copies the source's whole list in place of this segment's (empties it, then every item of
// the source); from itself (or another object over the same segment) nothing changes. A source
// without IZZ7 raises "Source should support IZZ7" and changes nothing.
class THL7ZZ7 : public THL7ZZ7Gen {
 public:
  using THL7ZZ7Gen::THL7ZZ7Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Copies item by item: repeat i of the source into repeat i, for every repeat the source has;
// further repeats of this segment stay. A source without IZZ8 raises
// "Source should support IZZ8" and changes nothing.
class THL7ZZ8 : public THL7ZZ8Gen {
 public:
  using THL7ZZ8Gen::THL7ZZ8Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier classes of this unit by name.
void RegisterHL7HDMessageObjects();

}  // namespace halyard
