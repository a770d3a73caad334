// The HL7 data type of a segment field, from the segment tables (generated), for encodings that
// name a field's parts after its type.
#pragma once

#include <string_view>

namespace halyard {

// The data-type code ("CE", "XPN", "TS" ...) of field `fieldIndex` of `segment`, counted as the
// message store counts fields (MSH-n is index n-1); empty when the tables do not type the field.
std::string_view HL7FieldDataType(std::string_view segment, int fieldIndex);

}  // namespace halyard
