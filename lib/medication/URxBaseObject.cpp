/*
 * Shared helpers for the catalogue classes: they flatten markup, test for blank text, and read and
 * write JSON members. The readers differ in how they fail, some raising EJSONError or EInvalidCast
 * and one giving null, so the choice of helper decides whether bad input stops a load.
 */
#include "medication/URxBaseObject.h"

#include <cmath>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "json/JSONExceptions.h"
#include "json/JSONValues.h"

namespace halyard {

namespace {
constexpr const char* kRxReadInteger = "type mismatch - read integer";
constexpr const char* kRxReadArray = "type mismatch - read array";
constexpr const char* kRxReadObject = "type mismatch - read object";
constexpr const char* kRxInterfaceNotSupported = "Interface not supported";
}  // namespace

// Letter case in the tags is ignored. "m<sup>2</sup>" becomes "m(^2)" and "B<sub>12</sub>" becomes
// "B(12)", so the caret still tells a superscript from a subscript.
std::string ReplaceSubSupTags(const std::string& text) {
  const TReplaceFlags all = rfReplaceAll | rfIgnoreCase;
  std::string result = StringReplace(text, "<sub>", "(", all);
  result = StringReplace(result, "</sub>", ")", all);
  result = StringReplace(result, "</sup>", ")", all);
  return StringReplace(result, "<sup>", "(^", all);
}

bool RxIsBlank(const std::string& text) {
  return Trim(text).empty();
}

// Only a wholly blank text becomes empty; any other keeps its surrounding blanks.
std::string RxCarriedText(const std::string& text) {
  return RxIsBlank(text) ? std::string() : text;
}

std::int32_t RxInteger(const TRef<IJSONValue>& value) {
  if (!value) throw EJSONError(kRxReadInteger);
  // The model reads 64 bits; the catalogue keeps 32, as the server's identifiers are.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value->GetasInteger()));
}

// Keeps the low 32 bits as RxInteger does, without a range error: 4294967297 becomes 1.
std::int32_t RxRequiredInteger(const TRef<IJSONObject>& object, const char* name) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(object->GetMemberInteger(name)));
}

TRef<IJSONArray> RxArray(const TRef<IJSONValue>& value) {
  if (!value) throw EJSONError(kRxReadArray);
  return value->GetasArray();
}

// Unlike RxArray, an absent member or one of another kind gives null here instead of raising.
TRef<IJSONArray> RxArrayIfArray(const TRef<IJSONObject>& object, const char* name) {
  TRef<IJSONValue> value = object->GetMember(name);
  if (!value || !value->isType(jt_array)) return nullptr;
  return value->GetasArray();
}

void RxAddInteger(const TRef<IJSONObject>& object, const char* name, std::int32_t value) {
  // A double holds every 32-bit integer exactly, so no digits are lost.
  object->Add(name, static_cast<double>(value));
}

void RxAddTextIfNotBlank(const TRef<IJSONObject>& object, const char* name,
                         const std::string& text) {
  if (!RxIsBlank(text)) object->Add(name, text);
}

TRef<IJSONObject> RxNewObject() {
  return MakeRef<TJSONObject>();
}
TRef<IJSONArray> RxNewArray() {
  return MakeRef<TJSONArray>();
}

TRef<IJSONObject> RxElementAsObject(const TRef<IJSONArray>& array, int index) {
  TRef<IJSONValue> element = array->GetElements(index);
  // An empty slot reads as null, and null is no object.
  if (!element) throw EJSONError(kRxReadObject);
  return element->GetasObject();
}

// Casts the element itself and raises EInvalidCast for an empty slot or another kind, where
// RxElementAsObject raises EJSONError for the empty slot.
TRef<IJSONObject> RxElementCastToObject(const TRef<IJSONArray>& array, int index) {
  TRef<IJSONObject> object = Supports<IJSONObject>(array->GetElements(index));
  if (!object) RxRaiseCastError();
  return object;
}

void RxRaiseCastError() {
  throw EInvalidCast(kRxInterfaceNotSupported);
}

}  // namespace halyard
