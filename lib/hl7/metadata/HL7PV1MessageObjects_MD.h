// Field paths of the patient visit PV1 (150 paths: every field, the components of its identifiers
// and locations, the facility parts of each location, the doctor and contract lists, and the
// class code of the first financial class). Every path follows the common rule.
#pragma once

#include "hl7/HL7PV1MetadataGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

class TPV1MetaData : public TCatalogueMetadata<IPV1> {
 public:
  explicit TPV1MetaData(IHL7MetadataModel* editingModel);

  TRef<IPV1> GetPV1() const { return Segment(); }
};

}  // namespace halyard
