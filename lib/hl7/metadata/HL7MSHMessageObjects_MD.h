// Field paths of the message header MSH (118 paths: MSH-1 to MSH-28 with their components).
// Every path follows the common rule; the ID, TS and NM fields are found only with their tag.
#pragma once

#include "hl7/HL7MSHMetadataGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

class TMSHMetaData : public TCatalogueMetadata<IMSH> {
 public:
  explicit TMSHMetaData(IHL7MetadataModel* editingModel);

  TRef<IMSH> GetMSH() const { return Segment(); }
};

}  // namespace halyard
