// The carrier segment of encapsulated data (ZED).
#pragma once

#include "hl7/THL7ZEDGen.h"

namespace halyard {

// Copies item by item: repeat i of the source into repeat i, for every repeat the source has;
// further repeats of this segment stay. A source without IZED raises
// "Source should support IZED" and changes nothing.
class THL7ZED : public THL7ZEDGen {
 public:
  using THL7ZEDGen::THL7ZEDGen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// Registers the carrier class of this unit by name.
void RegisterHL7ZEDMessageObjects();

}  // namespace halyard
