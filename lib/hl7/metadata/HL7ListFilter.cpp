// The list filter's marker text, its reading and the pick of the matching repeat.
#include "hl7/metadata/HL7ListFilter.h"

#include <mutex>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

namespace {

// One callback shared by all filters of the process; Lock guards both its replacement and its
// copying.
struct TListFilterSetupState {
  std::mutex Lock;
  TListFilterDataSetup Setup;
};

// A function-local static is built on first use, under the language's own thread-safe
// initialization, so callers need not care about start-up order.
TListFilterSetupState& ListFilterSetupState() {
  static TListFilterSetupState state;
  return state;
}

// Delimited-text items: a blank or control character also ends an item, quotes group.
std::vector<std::string> ListFilterItems(const std::string& text, char delimiter) {
  TStringList list;
  list.SetDelimiter(delimiter);
  list.SetQuoteChar('"');
  // Non-strict splitting is why ReadMarker has to rejoin items: "A|B C" yields three items, not
  // two.
  list.SetStrictDelimiter(false);
  list.SetDelimitedText(text);
  std::vector<std::string> items;
  for (std::int32_t index = 0; index < list.Count(); ++index) items.push_back(list[index]);
  return items;
}

// Joins the half-open range [first, end) with one blank between items, whatever character had
// separated them; an empty range gives empty text.
std::string JoinWithBlanks(const std::vector<std::string>& items, std::size_t first,
                           std::size_t end) {
  std::string joined;
  for (std::size_t index = first; index < end; ++index) {
    if (index > first) joined += ' ';
    joined += items[index];
  }
  return joined;
}

}  // namespace

// Replaces the previous callback. Setting an empty one makes getDataSetupFromUser return empty
// text, and the one-argument CheckMarker then returns false.
void SetListFilterDataSetup(TListFilterDataSetup setup) {
  std::lock_guard<std::mutex> guard(ListFilterSetupState().Lock);
  ListFilterSetupState().Setup = std::move(setup);
}

std::string THL7ListFilter::InitMarker(const std::string& fieldName, THL7DataType dataType,
                                       const std::string& displayName) {
  SetDataType(dataType);
  SetDisplayName(displayName);
  SetFieldName(fieldName);
  return AsMarker();
}

// Gives field name, type with placeholder, and display name. It does not add
// kListFilterMarkerItem, which ReadMarker needs between bars ahead of the field name.
std::string THL7ListFilter::AsMarker() {
  return FFieldName + "|" + DataTypeName(FDataType) + ":" + kListFilterPatternPlaceholder + "|" +
         FDisplayName;
}

THL7DataType THL7ListFilter::GetListDataType() {
  return FDataType == THL7DataType::dtHL7CX ? THL7DataType::dtCXList : THL7DataType::dtHL7Null;
}

void THL7ListFilter::SetDataType(THL7DataType value) {
  if (value != FDataType) FDataType = value;
}

void THL7ListFilter::SetDisplayName(const std::string& value) {
  if (value != FDisplayName) FDisplayName = value;
}

void THL7ListFilter::SetFieldName(const std::string& value) {
  if (value != FFieldName) FFieldName = value;
}

void THL7ListFilter::ReadMarker(const std::string& markerText) {
  std::string marker = "|";
  marker += kListFilterMarkerItem;
  marker += '|';
  // Text without the marker item leaves FDataType and FNeedle as an earlier call set them.
  if (markerText.find(marker) == std::string::npos) return;
  const std::vector<std::string> items = ListFilterItems(markerText, '|');
  std::size_t at = 0;
  while (at < items.size() && !SameText(items[at], kListFilterMarkerItem)) ++at;
  // After the item: the field name, the data-type part (which may have held blanks) and the
  // display name last. A text without a data-type part reads as no filter at all.
  std::string dataTypePart;
  // Four items are the least: marker item, field name, data type and display name. With the marker
  // item at 1, "x|item|F|CX:1 2|Name" splits into six items, and those at 3 and 4 rejoin as "CX:1
  // 2".
  if (at < items.size() && items.size() >= at + 4)
    dataTypePart = JoinWithBlanks(items, at + 2, items.size() - 1);
  const std::vector<std::string> parts = ListFilterItems(dataTypePart, ':');
  // The first part is the type name and the rest the needle. It is assigned before the return
  // below, so a marker without a data-type part still clears an old needle.
  FNeedle = parts.size() > 1 ? JoinWithBlanks(parts, 1, parts.size()) : std::string();
  if (parts.empty()) return;
  // Walks the enumeration's values from 0 and compares names exactly; an unknown name leaves
  // FDataType unchanged.
  for (int value = 0; value < kEnumCount<THL7DataType>; ++value) {
    const auto dataType = static_cast<THL7DataType>(value);
    if (DataTypeName(dataType) == parts[0]) {
      FDataType = dataType;
      return;
    }
  }
}

std::string THL7ListFilter::getDataSetupFromUser() {
  if (FDataType != THL7DataType::dtHL7CX) return {};
  TListFilterDataSetup setup;
  {
    // The callback is copied under the lock but called after its release, so it may take its time
    // or call SetListFilterDataSetup itself without deadlocking on the non-recursive mutex.
    std::lock_guard<std::mutex> guard(ListFilterSetupState().Lock);
    setup = ListFilterSetupState().Setup;
  }
  return setup ? setup(FDataType) : std::string();
}

bool THL7ListFilter::CheckMarker(std::string& markerText) {
  // Must come first, because getDataSetupFromUser asks for data according to the FDataType read
  // here.
  ReadMarker(markerText);
  const std::string answer = getDataSetupFromUser();
  // No answer leaves markerText untouched.
  if (answer.empty()) return false;
  return CheckMarker(markerText, TextToCX(answer));
}

bool THL7ListFilter::CheckMarker(std::string& markerText, const TRef<IHL7CX>& cx) {
  // Just the first placeholder is replaced, and a text without one still returns true.
  const std::size_t at = markerText.find(kListFilterPatternPlaceholder);
  if (at != std::string::npos)
    markerText.replace(at, std::char_traits<char>::length(kListFilterPatternPlaceholder),
                       CXToText(cx));
  return true;
}

std::string THL7ListFilter::Decode(const TRef<IInterface>& fieldObject,
                                   const std::string& markerText) {
  ReadMarker(markerText);
  if (!fieldObject || FDataType != THL7DataType::dtHL7CX) return {};
  auto list = Supports<IHL7CXList>(fieldObject);
  // A field object of the wrong kind raises, whereas a missing object or another data type quietly
  // gives empty text above.
  if (!list) throw EInvalidCast("Interface not supported");
  TRef<IHL7CX> needle = TextToCX(FNeedle);
  if (!needle) return {};
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    TRef<IHL7CX> item = list->GetItem(index);
    // The needle's ID number is not compared: the first repeat agreeing in both assigning
    // authority and assigning facility wins, and its ID number is the result. Null repeats are
    // passed over.
    if (item && SameHDComponents(item->GetAssigningAuthority(), needle->GetAssigningAuthority()) &&
        SameHDComponents(item->GetAssigningFacility(), needle->GetAssigningFacility()))
      return item->GetIDNumber();
  }
  // No match reads the same as no filter: empty text.
  return {};
}

}  // namespace halyard
