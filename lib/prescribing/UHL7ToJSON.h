// A provider (an HL7 XCN) and its HDs written as JSON objects, as prescriptions and their items
// store the hospital provider.
#pragma once

#include "collections/HDValue.h"
#include "hl7/HL7DataTypesGen.h"
#include "json/JSONValueIntf.h"

namespace halyard {

// Adds to `AJSONObject` "idNumber", "familyName", "givenName", "middleName", "suffix", "prefix",
// "degree", "sourceTable", "assigningAuthority", "nameTypeCode", "identifierCheckDigit",
// "checkDigitSchemeCode", "identifierTypeCode" and "assigningFacility", in that order: each text
// only when it is not empty, the two HDs always, as nested objects (empty for an empty HD).
// Both arguments must be assigned.
void XCNToJSON(const TRef<IHL7XCN>& AXCN, const TRef<IJSONObject>& AJSONObject);
// Adds "namespaceID", "universalID" and "universalIDType", each only when not empty. Both
// arguments must be assigned.
void HDToJSON(const TRef<IHL7HD>& AHD, const TRef<IJSONObject>& AJSONObject);

}  // namespace halyard
