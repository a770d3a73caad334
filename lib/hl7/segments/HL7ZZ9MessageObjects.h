// The carrier segment of entity identifiers (EI) (ZZ9).
#pragma once

#include "hl7/THL7ZZ9Gen.h"

namespace halyard {

// Copies item by item: repeat i of the source into repeat i, for every repeat the source has;
// further repeats of this segment stay. A source without IZZ9 raises
// "Source should support IZZ9" and changes nothing.
class THL7ZZ9 : public THL7ZZ9Gen {
 public:
  using THL7ZZ9Gen::THL7ZZ9Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7ZZ9MessageObjects();

}  // namespace halyard
