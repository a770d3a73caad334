#include "history/family/FamilyHistoryJSON.h"

#include <cmath>

#include "core/StrCase.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

TRef<IJSONValue> JSONMember(const TRef<IJSONObject>& object, const char* name) {
  if (!object) return nullptr;
  return object->GetMember(name);
}

TRef<IJSONObject> JSONAsObject(const TRef<IJSONValue>& value) {
  if (!value || value->GetJSONType() != jt_object) return nullptr;
  return value->GetasObject();
}

TRef<IJSONArray> JSONAsArray(const TRef<IJSONValue>& value) {
  if (!value || value->GetJSONType() != jt_array) return nullptr;
  return value->GetasArray();
}

TRef<IJSONObject> JSONObjectMember(const TRef<IJSONObject>& object, const char* name) {
  return JSONAsObject(JSONMember(object, name));
}

TRef<IJSONArray> JSONArrayMember(const TRef<IJSONObject>& object, const char* name) {
  return JSONAsArray(JSONMember(object, name));
}

std::string JSONText(const TRef<IJSONValue>& value) {
  if (!value) return {};
  switch (value->GetJSONType()) {
    case jt_string:
    case jt_number:
      return value->GetasString();
    case jt_boolean:
      return value->GetasBoolean() ? "true" : "false";
    default:
      return {};
  }
}

TRef<IJSONValue> JSONValueOf(const TRef<IJSONObject>& object, const char* name) {
  return JSONMember(JSONObjectMember(object, name), "value");
}

std::string JSONValueText(const TRef<IJSONObject>& object, const char* name) {
  return JSONText(JSONValueOf(object, name));
}

std::string JSONIdentifierText(const TRef<IJSONObject>& object, const char* name) {
  return JSONText(JSONMember(JSONObjectMember(object, name), "extension"));
}

bool JSONNumber(const TRef<IJSONValue>& value, double& number) {
  if (!value || value->GetJSONType() != jt_number) return false;
  const double read = value->GetasNumber();
  if (!std::isfinite(read)) return false;
  number = read;
  return true;
}

bool JSONWholeNumber(const TRef<IJSONValue>& value, double& number) {
  double read = 0;
  if (!JSONNumber(value, read)) return false;
  number = std::trunc(read);
  return true;
}

namespace {

bool IsCD(const TRef<IJSONObject>& object) {
  return object && SameText(JSONText(JSONMember(object, "#type")), "CD");
}

std::string DisplayNameText(const TRef<IJSONObject>& object) {
  return JSONText(JSONMember(JSONObjectMember(object, "displayName"), "value"));
}

}  // namespace

TRef<IHL7CE> JSONCodedValue(const TRef<IJSONObject>& object, const char* name) {
  TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
  const TRef<IJSONObject> cd = JSONObjectMember(object, name);
  if (!IsCD(cd)) return ce;
  ce->SetIdentifier(JSONText(JSONMember(cd, "code")));
  ce->SetText(DisplayNameText(cd));
  ce->SetNameOfCodingSystem(JSONText(JSONMember(cd, "codeSystemName")));
  const TRef<IJSONArray> translation = JSONArrayMember(cd, "translation");
  if (translation && translation->GetCount() > 0) {
    const TRef<IJSONObject> first = JSONAsObject(translation->GetElements(0));
    if (IsCD(first)) {
      ce->SetAlternateIdentifier(JSONText(JSONMember(first, "code")));
      ce->SetAlternateText(DisplayNameText(first));
      ce->SetNameOfAlternateCodingSystem(JSONText(JSONMember(first, "codeSystemName")));
    }
  }
  return ce;
}

}  // namespace halyard
