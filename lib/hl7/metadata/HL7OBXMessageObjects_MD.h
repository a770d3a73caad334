// Field paths of the observation OBX (54 paths), always over the first OBX of the edited
// message: the stored fields and their components, the first abnormal flag, the identifier
// suffix, and the first observation value as free text.
#pragma once

#include <string>

#include "hl7/HL7OBXMetadataGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

// The free-text reading of an observation whose value type is neither FT nor ST (a TX value
// reads as FT); the value type follows.
inline constexpr const char* kUnsupportedOBXType = "Unsupported OBX Type: ";

class TOBXMetaData : public TCatalogueMetadata<IOBX> {
 public:
  explicit TOBXMetaData(IHL7MetadataModel* editingModel);

  TRef<IOBX> GetOBX() const { return Segment(); }

 protected:
  TRef<IInterface> ReadSpecial(IOBX& segment, int index) override;
  void WriteSpecial(IOBX& segment, int index, const TRef<IInterface>& value) override;
};

}  // namespace halyard
