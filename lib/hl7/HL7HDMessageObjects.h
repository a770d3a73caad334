// The carrier segments of designators and reference pointers (ZZ8).
#pragma once

#include "hl7/THL7ZZ8Gen.h"

namespace halyard {

// Copies item by item: repeat i of the source into repeat i, for every repeat the source has;
// further repeats of this segment stay. A source without IZZ8 raises
// "Source should support IZZ8" and changes nothing.
class THL7ZZ8 : public THL7ZZ8Gen {
 public:
  using THL7ZZ8Gen::THL7ZZ8Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7HDMessageObjects();

}  // namespace halyard
