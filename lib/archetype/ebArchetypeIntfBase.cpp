// Typed reads of an archetyped message's OBX by archetype path, and the path texts of nested
// archetype instances.
#include "archetype/ebArchetypeIntfBase.h"

#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Cuts at each '.' and keeps empty pieces: "a..b" gives "a", "" and "b", and an empty path gives
// one empty component. The result therefore has at least one element, which lets the callers use
// front() and pop_back() without a test. The views point into the caller's text, so that text must
// outlive them.
std::vector<std::string_view> ArchetypePathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      components.push_back(path.substr(start));
      return components;
    }
    components.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

bool IsRepeatOfComponent(std::string_view component) {
  return component.starts_with(kRepeatOfPrefix);
}

}  // namespace

TebArchetypeIntfBase::TebArchetypeIntfBase(IInterface* container,
                                           TRef<IArchetypedMessageReader> reader,
                                           std::string archetypeID)
    : FArchetypeID(std::move(archetypeID)), FReader(std::move(reader)) {
  SetContainer(container);
}

TebArchetypeIntfBase::~TebArchetypeIntfBase() = default;

std::string TebArchetypeIntfBase::MakeChildPath(const std::string& prefix,
                                                const std::string& path) {
  if (prefix.empty()) return path;
  return prefix + "." + TextAfterChar('.', path);
}

std::string TebArchetypeIntfBase::ReplaceRepeatOf(const std::string& currentPath,
                                                  const TStringList& parentIndexes) {
  const std::vector<std::string_view> components = ArchetypePathComponents(currentPath);
  // The first component is copied before the loop, so it stays as it is and uses up no parent
  // index even when it begins with "RepeatOf".
  std::string result(components.front());
  int nextIndex = 0;
  for (std::size_t position = 1; position < components.size(); ++position) {
    result += '.';
    // With the single index "3", "a.RepeatOfX.2.RepeatOfY" becomes "a.3.2.<error>": a plain
    // component leaves nextIndex alone, and a repeat without an index is marked in the text
    // instead of stopping the walk.
    if (!IsRepeatOfComponent(components[position]))
      result += components[position];
    else if (nextIndex < parentIndexes.Count())
      result += parentIndexes[nextIndex++];
    else
      result += kRepeatOfWithoutIndex;
  }
  return result;
}

std::string TebArchetypeIntfBase::RemoveLastPathItem(const std::string& currentPath,
                                                     const TStringList& parentIndexes) {
  std::vector<std::string_view> components = ArchetypePathComponents(currentPath);
  // "a.2." splits into "a", "2" and ""; dropping the empty end first lets the next pop_back remove
  // "2" and leave "a". The size test keeps one component for that pop_back, so an empty path gives
  // an empty result.
  if (components.size() > 1 && components.back().empty()) components.pop_back();
  components.pop_back();
  // The last component is gone before indexes are handed out, so a repeat in last place needs
  // none: "a.RepeatOfX.RepeatOfY" with the single index "3" gives "a.3".
  std::string result;
  int nextIndex = 0;
  for (std::size_t position = 0; position < components.size(); ++position) {
    if (position > 0) result += '.';
    if (position == 0 || !IsRepeatOfComponent(components[position])) {
      result += components[position];
    } else {
      HALYARD_ASSERT(nextIndex < parentIndexes.Count(),
                     "RemoveLastPathItem: more RepeatOf components than parent indexes");
      result += parentIndexes[nextIndex++];
    }
  }
  return result;
}

TArchetypeNode* TebArchetypeIntfBase::FindNode(const std::string& path,
                                               std::int32_t instanceIndex) const {
  TArchetypeNode* node = nullptr;
  // An object without a reader behaves like one whose path is not found, so the reads report false
  // instead of failing.
  if (!FReader || !FReader->FindArchetypedDataNode(FArchetypeID, path, node, instanceIndex))
    return nullptr;
  return node;
}

std::int32_t TebArchetypeIntfBase::ChildCount(const std::string& path) const {
  // Counts below the first root of the archetype, since FindNode is called with its default
  // instance 0.
  const TArchetypeNode* node = FindNode(path);
  return node ? node->Count() : 0;
}

bool TebArchetypeIntfBase::FindOBX(const std::string& path, TRef<IOBX>& obx,
                                   std::int32_t instanceIndex) const {
  // Cleared before the look-up, so a reference from an earlier read does not survive a failed one.
  obx = nullptr;
  const TArchetypeNode* node = FindNode(path, instanceIndex);
  // Only OBX are placed below an archetype root; any other segment is no value of it.
  if (node && node->GetSegmentName() == "OBX") obx = node->asOBX();
  return static_cast<bool>(obx);
}

// `obx` must not be null. A value that is no simple type raises instead of passing for an empty
// text, so callers can tell a wrong data type from a blank value.
std::string TebArchetypeIntfBase::SimpleText(const TRef<IOBX>& obx) {
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value->GetSimpleTypeValue(false);
}

// The returned object belongs to the message: a change made through it is a change to the message.
TRef<IHL7CE> TebArchetypeIntfBase::CodedValue(const TRef<IOBX>& obx) {
  TRef<IHL7CE> value = Supports<IHL7CE>(obx->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value;
}

TRef<IHL7CE> TebArchetypeIntfBase::CopyOfUnits(const TRef<IOBX>& obx) {
  // A new object on each call, so the caller can alter the units without touching the OBX.
  TRef<IHL7CE> units = MakeRef<TDefaultCE>();
  AssignCE(obx->GetUnits(), units, THL7Version::hl7v_unknown);
  return units;
}

TDateTime TebArchetypeIntfBase::ObservationDate(const TRef<IOBX>& obx) {
  // Now() is taken anew on each call, so two reads of an undated OBX can give different times.
  return HL7TSToDateTimeDef(obx->GetDate_Of_Observation(), Now());
}

bool TebArchetypeIntfBase::GetDoubleValue(const std::string& path, double& value) const {
  value = 0;
  TRef<IOBX> obx;
  if (!FindOBX(path, obx, 0)) return false;
  // Raises on a text such as "abc", in which case `value` keeps the 0 set above; ReadNumber is the
  // variant that gives 0 and returns true.
  value = StrToFloat(SimpleText(obx));
  return true;
}

// One body for both number types, with the parser chosen at compile time. "12.5" reads as 12.5 for
// a double but as 0 for an integer. A result of true with 0 can mean a real zero or an unreadable
// text, and the caller cannot tell which from this call.
template <class TNumber>
bool TebArchetypeIntfBase::ReadNumber(const std::string& path, TNumber& value, TRef<IHL7CE>* units,
                                      TDateTime* recordedDate) const {
  value = 0;
  // `units` and `recordedDate` may each be null when the caller does not want them. Units are
  // reset here, so after a failed look-up they are null and not those of the previous read.
  if (units) *units = nullptr;
  TRef<IOBX> obx;
  if (!FindOBX(path, obx, 0)) return false;
  if constexpr (std::is_same_v<TNumber, double>)
    value = StrToFloatDef(SimpleText(obx), 0);
  else
    value = StrToIntDef(SimpleText(obx), 0);
  if (units) *units = CopyOfUnits(obx);
  if (recordedDate) *recordedDate = ObservationDate(obx);
  return true;
}

bool TebArchetypeIntfBase::GetDoubleValueWithUnits(const std::string& path, double& value,
                                                   TRef<IHL7CE>& units) const {
  return ReadNumber(path, value, &units, nullptr);
}

bool TebArchetypeIntfBase::GetDoubleValueWithUnitsAndDate(const std::string& path, double& value,
                                                          TRef<IHL7CE>& units,
                                                          TDateTime& recordedDate) const {
  return ReadNumber(path, value, &units, &recordedDate);
}

bool TebArchetypeIntfBase::GetIntegerValue(const std::string& path, std::int32_t& value) const {
  return ReadNumber(path, value, nullptr, nullptr);
}

bool TebArchetypeIntfBase::GetIntegerValueWithUnits(const std::string& path, std::int32_t& value,
                                                    TRef<IHL7CE>& units) const {
  return ReadNumber(path, value, &units, nullptr);
}

bool TebArchetypeIntfBase::GetIntegerValueWithUnitsAndDate(const std::string& path,
                                                           std::int32_t& value, TRef<IHL7CE>& units,
                                                           TDateTime& recordedDate) const {
  return ReadNumber(path, value, &units, &recordedDate);
}

bool TebArchetypeIntfBase::GetStringValue(const std::string& path, std::string& value) const {
  value.clear();
  TRef<IOBX> obx;
  if (!FindOBX(path, obx, 0)) return false;
  // An OBX with an empty text still returns true; false means that no OBX was found at the path.
  value = SimpleText(obx);
  return true;
}

bool TebArchetypeIntfBase::GetCEValue(const std::string& path, TRef<IHL7CE>& value) const {
  value = nullptr;
  TRef<IOBX> obx;
  if (!FindOBX(path, obx, 0)) return false;
  // Assigned after the type check inside CodedValue, so when that raises, `value` is still null.
  value = CodedValue(obx);
  return true;
}

bool TebArchetypeIntfBase::GetDateTimeValue(const std::string& path, TDateTime& value) const {
  value = kHL7NullDate;
  TRef<IOBX> obx;
  if (!FindOBX(path, obx, 0)) return false;
  // An unreadable date also returns true, with kHL7NullDate as the value, so a caller that needs a
  // real date must test the value as well as the result.
  value = HL7TSToDateTimeDef(SimpleText(obx), kHL7NullDate);
  return true;
}

}  // namespace halyard
