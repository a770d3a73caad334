// The carrier segment of persons with identifiers (XCN) (ZZ1).
#pragma once

#include "hl7/THL7ZZ1Gen.h"

namespace halyard {

// Copies item by item: repeat i of the source into repeat i, for every repeat the source has;
// further repeats of this segment stay. A source without IZZ1 raises
// "Source should support IZZ1" and changes nothing.
class THL7ZZ1 : public THL7ZZ1Gen {
 public:
  using THL7ZZ1Gen::THL7ZZ1Gen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7XCNMessageObjects();

}  // namespace halyard
