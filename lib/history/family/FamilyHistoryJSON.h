// Reading the members of the family-history JSON document. A member that is missing, or whose
// JSON type is not the one a reader takes, reads as absent: these never raise.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "json/JSONValueIntf.h"

namespace halyard {

// The member `name` of `object`; null when `object` is null or has no such member.
TRef<IJSONValue> JSONMember(const TRef<IJSONObject>& object, const char* name);
// The member as an object or an array; null for any other type.
TRef<IJSONObject> JSONObjectMember(const TRef<IJSONObject>& object, const char* name);
TRef<IJSONArray> JSONArrayMember(const TRef<IJSONObject>& object, const char* name);
TRef<IJSONObject> JSONAsObject(const TRef<IJSONValue>& value);
TRef<IJSONArray> JSONAsArray(const TRef<IJSONValue>& value);

// The text of a string, number or boolean value; empty for every other type and for null.
std::string JSONText(const TRef<IJSONValue>& value);
// The text of the member "value" of the object member `name` ({"value": …}); empty when absent.
std::string JSONValueText(const TRef<IJSONObject>& object, const char* name);
// The member "value" of the object member `name`; null when absent.
TRef<IJSONValue> JSONValueOf(const TRef<IJSONObject>& object, const char* name);
// The text of "extension" of the identifier object `name` ({"extension": …}); empty when absent.
std::string JSONIdentifierText(const TRef<IJSONObject>& object, const char* name);
// A number value as a whole number, truncated toward zero; false for any other type and for a
// value that is not finite.
bool JSONWholeNumber(const TRef<IJSONValue>& value, double& number);
// A number value as it stands; false for any other type and for a value that is not finite.
bool JSONNumber(const TRef<IJSONValue>& value, double& number);

// A new coded element read from the coded value (the HL7 CD form: "#type" "CD", "code",
// "displayName"."value", "codeSystemName", and the first element of "translation" as the
// alternate coding). Empty when the member is missing or its "#type" is not "CD".
TRef<IHL7CE> JSONCodedValue(const TRef<IJSONObject>& object, const char* name);

}  // namespace halyard
