// A provider (an HL7 XCN) and its HDs read back from their JSON objects.
#pragma once

#include "collections/HDValue.h"
#include "hl7/HL7DataTypesGen.h"
#include "json/JSONValueIntf.h"

namespace halyard {

// HL7 tables of the coded components that are checked on reading.
inline constexpr const char* kNameTypeCodeTable = "200";
inline constexpr const char* kCheckDigitSchemeTable = "61";
inline constexpr const char* kUniversalIDTypeTable = "301";

// Sets the components of `AXCN` whose members `AJSONObject` has (the members XCNToJSON writes);
// an absent member leaves its component as it is. "nameTypeCode" and "checkDigitSchemeCode" are
// taken only when empty or coded in their HL7 tables (200, 61); another code is dropped. Texts
// are kept whole, whatever their length. A member that is an array or an object where a text
// belongs raises the JSON layer's "type mismatch - read string"; an HD member that is no object
// raises "type mismatch - read object". Both arguments must be assigned.
void JSONToXCN(const TRef<IJSONObject>& AJSONObject, const TRef<IHL7XCN>& AXCN);
// "namespaceID", "universalID", and "universalIDType" when empty or coded in table 301.
void JSONToHD(const TRef<IJSONObject>& AJSONObject, const TRef<IHL7HD>& AHD);

}  // namespace halyard
