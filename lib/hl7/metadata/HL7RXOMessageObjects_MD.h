// Field paths of the pharmacy/treatment order RXO (90 paths: its single fields and their
// components; the repeating fields have none). Every path follows the common rule.
#pragma once

#include "hl7/HL7RXOMetadataGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

class TRXOMetaData : public TCatalogueMetadata<IRXO> {
 public:
  explicit TRXOMetaData(IHL7MetadataModel* editingModel);

  TRef<IRXO> GetRXO() const { return Segment(); }
};

}  // namespace halyard
