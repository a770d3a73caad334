// The carrier segment of addresses (XAD) (ZZ2).
#pragma once

#include "hl7/THL7ZZ2Gen.h"

namespace halyard {

// Copies item by item: repeat i of the source into repeat i, for every repeat the source has;
// further repeats of this segment stay. A source without IZZ2 raises
// "Source should support IZZ2" and changes nothing.
class THL7ZZ2 : public THL7ZZ2Gen {
 public:
  using THL7ZZ2Gen::THL7ZZ2Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7XADMessageobjects();

}  // namespace halyard
