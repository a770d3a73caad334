#include "hl7/metadata/HL7ListFilter.h"

#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

std::string THL7ListFilterMarker::InitMarker(const std::string& fieldName, THL7DataType dataType,
                                             const std::string& displayName) {
  FFieldName = fieldName;
  FDataType = dataType;
  FDisplayName = displayName;
  return AsMarker();
}

std::string THL7ListFilterMarker::AsMarker() {
  return FFieldName + "|" + DataTypeName(FDataType) + ":[*]|" + FDisplayName;
}

}  // namespace halyard
