// The carrier segment of structured numerics (Z10).
#pragma once

#include "hl7/THL7Z10Gen.h"

namespace halyard {

// Copies item by item: repeat i of the source into repeat i, for every repeat the source has;
// further repeats of this segment stay. A source without IZ10 raises
// "Source should support IZ10" and changes nothing.
class THL7Z10 : public THL7Z10Gen {
 public:
  using THL7Z10Gen::THL7Z10Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7Z10MessageObjects();

}  // namespace halyard
