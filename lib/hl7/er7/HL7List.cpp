// The tree of a changed segment: splitting ER7 text into levels and assembling it again.
#include "hl7/er7/HL7List.h"

#include <algorithm>

#include "core/SysUtils.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The escape character is not looked for, so a text such as "a\T\b" counts as plain.
bool HasSeparator(std::string_view text, const THL7Separators& separators) {
  for (char ch : text)
    if (ch == separators.Field || ch == separators.Repetition || ch == separators.Component ||
        ch == separators.SubComponent)
      return true;
  return false;
}

bool EntryHasData(const THL7List::TEntry& entry) {
  return entry.Child ? entry.Child->HaveData() : !entry.Text.empty();
}

[[noreturn]] void RaiseHL7ListIndex(std::int32_t index) {
  throw EListError(Format("List index out of bounds (%d)", {index}));
}

}  // namespace

// Recurses through SetHL7MessageString, going at least one level down each time; the sub-component
// level ends it by storing the text whole, whatever separators it still holds.
THL7List::TEntry MakeHL7Entry(std::string_view text, THL7List::TLevel level,
                              const THL7Separators& separators) {
  using TLevel = THL7List::TLevel;
  THL7List::TEntry entry;
  if (level == TLevel::SubComponent || !HasSeparator(text, separators)) {
    entry.Text.assign(text);
    return entry;
  }
  TLevel childLevel;
  char delimiter;
  if (level == TLevel::Repeat) {
    childLevel = TLevel::Component;
    delimiter = separators.Component;
  } else if (level == TLevel::Component) {
    childLevel = TLevel::SubComponent;
    delimiter = separators.SubComponent;
  } else if (text.find(separators.Repetition) != std::string_view::npos) {
    // "a^b~c" makes two repeats: a child list for "a^b" and the plain text "c".
    childLevel = TLevel::Repeat;
    delimiter = separators.Repetition;
  } else {
    // A field without repetitions skips the repeat level: "a&b" becomes a component list of one
    // entry, whose child holds "a" and "b".
    childLevel = TLevel::Component;
    delimiter = separators.Component;
  }
  entry.Child = std::make_unique<THL7List>(childLevel, delimiter);
  entry.Child->SetHL7MessageString(text, separators, false);
  return entry;
}

THL7List::TEntry& THL7List::Item(std::int32_t index) {
  if (index < 0 || index >= Count()) RaiseHL7ListIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

const THL7List::TEntry& THL7List::Item(std::int32_t index) const {
  if (index < 0 || index >= Count()) RaiseHL7ListIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

void THL7List::SetItemIndex(std::int32_t index) {
  // -1 is accepted and means that nothing is selected.
  if (index < -1) RaiseHL7ListIndex(index);
  // Selecting 4 in a list of two makes five entries. Growing may move them, so references obtained
  // from Item earlier can dangle.
  if (index >= Count()) FItems.resize(static_cast<std::size_t>(index) + 1);
  FItemIndex = index;
}

void THL7List::Clear() {
  FItems.clear();
  FItemIndex = -1;
}

bool THL7List::HaveObject() const {
  return FItemIndex != -1 && FItems[static_cast<std::size_t>(FItemIndex)].Child != nullptr;
}

THL7List& THL7List::SelectedObject() {
  if (FItemIndex == -1)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParserException>(),
                                      std::string("Item index not specified in THL7List"));
  TEntry& entry = FItems[static_cast<std::size_t>(FItemIndex)];
  if (!entry.Child) {
    // A holder has no delimiter, so the text moved into it still assembles unchanged. The new list
    // starts with nothing selected.
    entry.Child = std::make_unique<THL7List>(TLevel::Holder, '\0');
    if (!entry.Text.empty()) {
      entry.Child->FItems.push_back(TEntry{std::move(entry.Text), nullptr});
      // A moved-from string has unspecified content, hence the explicit clear.
      entry.Text.clear();
    }
  }
  return *entry.Child;
}

bool THL7List::HaveData() const {
  // Children are searched recursively, so a child list of nothing but empty entries does not count
  // as data.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if (EntryHasData(*it)) return true;
  return false;
}

std::unique_ptr<THL7List> THL7List::Clone() const {
  auto copy = std::make_unique<THL7List>(FLevel, FDelimiter);
  copy->FItemIndex = FItemIndex;
  copy->FItems.reserve(FItems.size());
  for (const TEntry& entry : FItems)
    copy->FItems.push_back(TEntry{entry.Text, entry.Child ? entry.Child->Clone() : nullptr});
  return copy;
}

void THL7List::SetHL7MessageString(std::string_view text, const THL7Separators& separators,
                                   bool headerList) {
  Clear();
  // One entry per delimiter plus one: "a^^b" makes three, and an empty text makes one empty entry.
  FItems.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), FDelimiter)) + 1);
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(FDelimiter, start);
    std::string_view part =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // FItems is empty just for the first part, whose encoding characters would otherwise be split
    // as separators.
    if (headerList && FItems.empty())
      FItems.push_back(TEntry{std::string(part), nullptr});
    else
      FItems.push_back(MakeHL7Entry(part, FLevel, separators));
    FItemIndex = Count() - 1;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

void THL7List::BufferedHL7MessageString(std::string& buffer) {
  // A list without data keeps its entries; without this return the trimming below would remove
  // them all.
  if (!HaveData()) return;
  while (!FItems.empty() && !EntryHasData(FItems.back())) FItems.pop_back();
  // Trimming may have removed the selected entry: "a^b^^" loses two entries, and a selection of 3
  // becomes 1.
  if (FItemIndex >= Count()) FItemIndex = Count() - 1;
  bool first = true;
  for (TEntry& entry : FItems) {
    // Inner empty entries still get their delimiter, so "a^^c" keeps c in third place.
    if (!first && FDelimiter != '\0') buffer += FDelimiter;
    first = false;
    if (entry.Child && entry.Child->HaveData())
      entry.Child->BufferedHL7MessageString(buffer);
    else
      buffer += entry.Text;
  }
}

std::string THL7List::HL7MessageString() {
  std::string result;
  BufferedHL7MessageString(result);
  return result;
}

}  // namespace halyard
