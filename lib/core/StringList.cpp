// The string list over one vector of items. Sorted lists keep their order on every change, so
// Find can always search by halves.
#include "core/StringList.h"

#include <algorithm>
#include <utility>

#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

namespace {

constexpr const char* kSortedListError = "Operation not allowed on sorted list";
constexpr const char* kDuplicateStringError = "String list does not allow duplicates";

std::string ListIndexErrorText(int index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

// A bottom-up merge sort: stable, and it stays within the vector even when `less` is not a
// strict weak ordering (the standard sorts may then run past the ends).
template <typename T, typename Less>
void MergeSort(std::vector<T>& items, Less less) {
  const std::size_t count = items.size();
  if (count < 2) return;
  std::vector<T> merged(count);
  for (std::size_t width = 1; width < count; width *= 2) {
    for (std::size_t low = 0; low < count; low += 2 * width) {
      // Clamping both bounds to `count` lets the last run be short or missing; a missing right run
      // has middle == high, so the left one is just moved across.
      const std::size_t middle = std::min(low + width, count);
      const std::size_t high = std::min(low + 2 * width, count);
      std::size_t left = low, right = middle, out = low;
      // The right item goes first only when it is strictly less, so equal items keep their order.
      // The bounds are tested before `less` is called, whatever it answers.
      while (left < middle && right < high)
        merged[out++] =
            less(items[right], items[left]) ? std::move(items[right++]) : std::move(items[left++]);
      while (left < middle) merged[out++] = std::move(items[left++]);
      while (right < high) merged[out++] = std::move(items[right++]);
    }
    // The merged runs become the input of the next pass; the moved-from items left in `merged` are
    // all overwritten by it.
    items.swap(merged);
  }
}

inline bool IsBlankOrControl(char c) {
  // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would otherwise be
  // negative and count as blank.
  return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

TStringList::~TStringList() = default;

// Sorting, Find and name lookup all go through here, so a sorted list is only in order with
// respect to the comparison now in force.
int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return FCaseSensitive ? CompareStr(a, b) : CompareText(a, b);
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(ListIndexErrorText(index));
}

void TStringList::CheckNotSorted() const {
  if (FSorted) throw EListError(kSortedListError);
}

// Checks neither index nor order; callers pass an index from 0 to Count that suits a sorted list.
// The text is copied into a new item before the vector shifts, so it may be a view of a string
// already in this list.
void TStringList::InsertItem(int index, std::string_view text, void* object) {
  FItems.insert(FItems.begin() + index, TStringItem{std::string(text), object});
}

int TStringList::Add(std::string_view text) {
  return AddObject(text, nullptr);
}

int TStringList::AddObject(std::string_view text, void* object) {
  int index = Count();
  // On a sorted list Find leaves `index` at the first item not less than `text`, which is where
  // the new item goes; an accepted duplicate therefore lands before its equals. On an unsorted
  // list Find is not called, so the item is appended and Duplicates has no effect.
  if (FSorted && Find(text, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EListError(kDuplicateStringError);
  }
  InsertItem(index, text, object);
  return index;
}

TStringList& TStringList::AddPair(std::string_view name, std::string_view value) {
  return AddPair(name, value, nullptr);
}

TStringList& TStringList::AddPair(std::string_view name, std::string_view value, void* object) {
  std::string entry(name);
  entry += FNameValueSeparator;
  entry += value;
  AddObject(entry, object);
  return *this;
}

void TStringList::Insert(int index, std::string_view text) {
  InsertObject(index, text, nullptr);
}

void TStringList::InsertObject(int index, std::string_view text, void* object) {
  CheckNotSorted();
  // Count itself is allowed here, unlike in CheckIndex, and appends.
  if (index < 0 || index > Count()) throw EListError(ListIndexErrorText(index));
  InsertItem(index, text, object);
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

void TStringList::Clear() {
  FItems.clear();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  CheckNotSorted();
  std::swap(FItems[index1], FItems[index2]);
}

void TStringList::Move(int curIndex, int newIndex) {
  // Checked before anything changes, so a refused move never loses the item.
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  CheckNotSorted();
  // `newIndex` is the item's index once the move is done: moving 0 to 2 in A, B, C, D erases A and
  // inserts it at 2 of B, C, D, giving B, C, A, D. After the erase the largest valid `newIndex`
  // equals the size, which is still a valid insertion point.
  if (curIndex == newIndex) return;
  TStringItem item = std::move(FItems[curIndex]);
  FItems.erase(FItems.begin() + curIndex);
  FItems.insert(FItems.begin() + newIndex, std::move(item));
}

void TStringList::SetCapacity(int capacity) {
  // Count is at least 0, so this also refuses negative capacities before the cast to an unsigned
  // size.
  if (capacity < Count())
    throw EListError("List capacity out of bounds (" + std::to_string(capacity) + ")");
  FItems.reserve(static_cast<std::size_t>(capacity));
}

// The reference points into the list's storage, so it must not be kept across a change to the
// list.
const std::string& TStringList::Get(int index) const {
  CheckIndex(index);
  return FItems[index].FString;
}

void TStringList::Put(int index, std::string_view text) {
  CheckNotSorted();
  CheckIndex(index);
  FItems[index].FString = text;
}

void* TStringList::Objects(int index) const {
  CheckIndex(index);
  return FItems[index].FObject;
}

// Allowed on a sorted list, because objects play no part in its order.
void TStringList::SetObject(int index, void* object) {
  CheckIndex(index);
  FItems[index].FObject = object;
}

bool TStringList::Find(std::string_view text, int& index) const {
  if (!FSorted) {
    for (index = 0; index < Count(); ++index)
      if (CompareStrings(FItems[index].FString, text) == 0) return true;
    return false;
  }
  // Items before `low` are less than `text` and items from `high` on are not, so the loop ends on
  // the first item not less than it. In a, b, b, d, looking for b narrows to index 1, the first of
  // the two; looking for c ends at index 3, not found, where c would be inserted.
  int low = 0, high = Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (CompareStrings(FItems[middle].FString, text) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  index = low;
  return low < Count() && CompareStrings(FItems[low].FString, text) == 0;
}

int TStringList::IndexOf(std::string_view text) const {
  int index;
  // Find sets `index` on every path; when nothing matches it holds an insertion point or Count,
  // which is replaced by -1.
  return Find(text, index) ? index : -1;
}

// Only the first separator counts: "a=b=c" has the name "a" and the value "b=c".
std::size_t TStringList::SeparatorPos(const std::string& text) const {
  return text.find(FNameValueSeparator);
}

int TStringList::IndexOfName(std::string_view name) const {
  // Linear even on a sorted list, whose order is that of whole entries and not of names. Items
  // without a separator are passed over, so an empty `name` matches "=x" but not an empty item.
  for (int index = 0; index < Count(); ++index) {
    const std::string& text = FItems[index].FString;
    const std::size_t separator = SeparatorPos(text);
    if (separator != std::string::npos &&
        CompareStrings(std::string_view(text).substr(0, separator), name) == 0)
      return index;
  }
  return -1;
}

int TStringList::IndexOfObject(const void* object) const {
  for (int index = 0; index < Count(); ++index)
    if (FItems[index].FObject == object) return index;
  return -1;
}

void TStringList::Sort() {
  if (FSorted) return;
  MergeSort(FItems, [this](const TStringItem& a, const TStringItem& b) {
    return CompareStrings(a.FString, b.FString) < 0;
  });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // A list of fewer than two items never reaches `compare`.
  if (FSorted || Count() < 2) return;
  std::vector<int> order(FItems.size());
  for (int index = 0; index < Count(); ++index) order[index] = index;
  // Only the index array is sorted, so `compare` sees the list unchanged throughout, and an
  // exception from it leaves the items as they were.
  MergeSort(order, [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FItems.size());
  // Each index occurs once in `order`, so no item is moved from twice.
  for (int index : order) sorted.push_back(std::move(FItems[index]));
  FItems.swap(sorted);
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == FSorted) return;
  // Sort does nothing once FSorted is set, so the flag may only be raised afterwards.
  if (sorted) Sort();
  FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == FCaseSensitive) return;
  FCaseSensitive = caseSensitive;
  if (FSorted) {
    // With the flag still set, SetSorted would return at once and the items would stay in the
    // order of the old comparison.
    FSorted = false;
    SetSorted(true);
  }
}

// Does not check `index`; callers have it from IndexOfName or have already passed it through Get.
void TStringList::ReplaceItem(int index, std::string text) {
  if (!FSorted) {
    FItems[index].FString = std::move(text);
    return;
  }
  // A sorted list cannot take a new string in place: the item is taken out and added again at
  // its sorted position, and put back unchanged when the list refuses the new string.
  TStringItem old = std::move(FItems[index]);
  FItems.erase(FItems.begin() + index);
  try {
    AddObject(text, old.FObject);
  } catch (...) {
    // AddObject refuses a duplicate before inserting anything, so `index` still marks the item's
    // old place.
    FItems.insert(FItems.begin() + index, std::move(old));
    throw;
  }
}

std::string TStringList::Names(int index) const {
  const std::string& text = Get(index);
  const std::size_t separator = SeparatorPos(text);
  return separator == std::string::npos ? std::string() : text.substr(0, separator);
}

std::string TStringList::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  if (index < 0) return std::string();
  const std::string& text = FItems[index].FString;
  // IndexOfName returns only entries that have a separator, so the position is valid; "name="
  // gives an empty value, the same result as a missing entry.
  return text.substr(SeparatorPos(text) + 1);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  // The entry is rebuilt from the caller's `name`, so its spelling replaces the stored one: on a
  // case-insensitive list "Size=1" set through "SIZE" to 2 becomes "SIZE=2".
  std::string entry(name);
  entry += FNameValueSeparator;
  entry += value;
  if (index < 0)
    Add(entry);
  else
    ReplaceItem(index, std::move(entry));
}

std::string TStringList::ValueFromIndex(int index) const {
  // Only negative indexes are let through quietly; one at or past Count raises EListError in Get.
  if (index < 0) return std::string();
  const std::string& text = Get(index);
  const std::size_t separator = SeparatorPos(text);
  return separator == std::string::npos ? std::string() : text.substr(separator + 1);
}

void TStringList::SetValueFromIndex(int index, std::string_view value) {
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  if (index < 0) {
    std::string entry(1, FNameValueSeparator);
    entry += value;
    Add(entry);
    return;
  }
  // Names checks the index and gives an empty name for an item without a separator, so "abc" set
  // to 5 becomes "=5".
  std::string entry = Names(index);
  entry += FNameValueSeparator;
  entry += value;
  ReplaceItem(index, std::move(entry));
}

std::string TStringList::CommaText() const {
  return JoinDelimited(',', '"', false);
}

void TStringList::SetCommaText(std::string_view text) {
  SplitDelimited(text, ',', '"', false);
}

std::string TStringList::DelimitedText() const {
  return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStringList::SetDelimitedText(std::string_view text) {
  SplitDelimited(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

std::string TStringList::JoinDelimited(char delimiter, char quoteChar, bool strict) const {
  // Joined plainly, a single empty item would give empty text, which splits back into no items at
  // all.
  if (Count() == 1 && FItems[0].FString.empty()) return std::string(2, quoteChar);
  std::string result;
  for (int index = 0; index < Count(); ++index) {
    const std::string& text = FItems[index].FString;
    if (index > 0) result += delimiter;
    bool quote = false;
    for (char c : text) {
      if (c == quoteChar || c == delimiter || (!strict && IsBlankOrControl(c))) {
        quote = true;
        break;
      }
    }
    if (!quote) {
      result += text;
      continue;
    }
    // Doubling the inner quote characters lets SplitDelimited tell them from the closing one: say
    // "hi" is written as "say ""hi""".
    result += quoteChar;
    for (char c : text) {
      if (c == quoteChar) result += quoteChar;
      result += c;
    }
    result += quoteChar;
  }
  return result;
}

void TStringList::SplitDelimited(std::string_view text, char delimiter, char quoteChar,
                                 bool strict) {
  BeginUpdate();
  // The old items are gone before `text` is read, so `text` must not be a view of one of this
  // list's strings.
  Clear();
  const std::size_t length = text.size();
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    if (!strict)
      while (pos < length && IsBlankOrControl(text[pos])) ++pos;
  };
  try {
    skipBlanks();
    // Not strict, the text a b,"c,d", gives four items: a, b, c,d and an empty one. Strict, a b
    // stays together as one item.
    while (pos < length) {
      std::string item;
      if (text[pos] == quoteChar) {
        // A quoted item runs to the next single quote character; doubled ones stand for one.
        // An unterminated item takes the rest of the text.
        ++pos;
        while (pos < length) {
          if (text[pos] == quoteChar) {
            if (pos + 1 < length && text[pos + 1] == quoteChar) {
              item += quoteChar;
              pos += 2;
              continue;
            }
            ++pos;
            break;
          }
          item += text[pos++];
        }
      } else {
        const std::size_t start = pos;
        while (pos < length && text[pos] != delimiter && (strict || !IsBlankOrControl(text[pos])))
          ++pos;
        item.assign(text.substr(start, pos - start));
      }
      // Items go in through Add, so a sorted list orders them and applies its duplicate rule; when
      // that raises, the items added so far remain.
      Add(item);
      skipBlanks();
      if (pos < length && text[pos] == delimiter) {
        // A delimiter at the very end stands before one more, empty, item.
        if (pos + 1 == length) Add("");
        ++pos;
        skipBlanks();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStringList::Text() const {
  std::string result;
  for (int index = 0; index < Count(); ++index) {
    result += FItems[index].FString;
    if (FTrailingLineBreak || index + 1 < Count()) result += FLineBreak;
  }
  return result;
}

void TStringList::SetText(std::string_view text) {
  BeginUpdate();
  Clear();
  const std::size_t length = text.size();
  std::size_t pos = 0;
  // An empty LineBreak must take this branch: searching for it would match at `pos` every time and
  // the other loop would never advance.
  const bool anyLineEnd =
      FLineBreak.empty() || FLineBreak == "\r\n" || FLineBreak == "\n" || FLineBreak == "\r";
  try {
    while (pos < length) {
      const std::size_t start = pos;
      if (anyLineEnd) {
        while (pos < length && text[pos] != '\r' && text[pos] != '\n') ++pos;
        Add(text.substr(start, pos - start));
        // At most one CR and then one LF are taken, so CRLF is a single break while two LFs leave
        // an empty line between them. A break at the very end adds no further item.
        if (pos < length && text[pos] == '\r') ++pos;
        if (pos < length && text[pos] == '\n') ++pos;
      } else {
        const std::size_t lineEnd = text.find(FLineBreak, pos);
        if (lineEnd == std::string_view::npos) {
          Add(text.substr(start));
          break;
        }
        Add(text.substr(start, lineEnd - start));
        pos = lineEnd + FLineBreak.size();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringList::AddStrings(const TStringList& source) {
  if (&source == this) {
    // Adding to FItems while iterating over it would invalidate the loop's iterators, so a list
    // added to itself is read from a copy.
    const TStringList copy(source);
    AddStrings(copy);
    return;
  }
  for (const TStringItem& item : source.FItems) AddObject(item.FString, item.FObject);
}

void TStringList::Assign(const TStringList& source) {
  // Clear would otherwise empty the source before it is read.
  if (&source == this) return;
  BeginUpdate();
  Clear();
  FNameValueSeparator = source.FNameValueSeparator;
  FQuoteChar = source.FQuoteChar;
  FDelimiter = source.FDelimiter;
  FLineBreak = source.FLineBreak;
  FStrictDelimiter = source.FStrictDelimiter;
  FTrailingLineBreak = source.FTrailingLineBreak;
  try {
    // The items pass through AddObject under this list's own Sorted and Duplicates, so the result
    // may differ from `source` in order and count.
    AddStrings(source);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

bool TStringList::Equals(const TStringList& other) const {
  if (Count() != other.Count()) return false;
  for (int index = 0; index < Count(); ++index)
    if (FItems[index].FString != other.FItems[index].FString) return false;
  return true;
}

}  // namespace halyard
