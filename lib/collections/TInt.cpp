// The integer list over a vector, and its reference-counted owner.
#include "collections/TInt.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {

TIntegerList::~TIntegerList() = default;

void TIntegerList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TIntegerList::Add(std::int32_t value) {
  FItems.push_back(value);
  return Count() - 1;
}

void TIntegerList::AddList(const TIntegerList& list) {
  // Copy first: `list` may be this list.
  const std::vector<std::int32_t> values = list.FItems;
  FItems.insert(FItems.end(), values.begin(), values.end());
}

void TIntegerList::AddToTStrings(TStringList& list) const {
  for (std::int32_t value : FItems) list.Add(std::to_string(value));
}

void TIntegerList::Assign(const TIntegerList& source) {
  if (&source != this) FItems = source.FItems;
}

void TIntegerList::Insert(int index, std::int32_t value) {
  if (index < 0 || index > Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  FItems.insert(FItems.begin() + index, value);
}

void TIntegerList::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

void TIntegerList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[index1], FItems[index2]);
}

int TIntegerList::Indexof(std::int32_t value) const {
  auto found = std::find(FItems.begin(), FItems.end(), value);
  return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

// Compared with < and >, never by subtraction, which wraps for values more than 2^31 apart.
void TIntegerList::SortAscending() {
  std::sort(FItems.begin(), FItems.end());
}

void TIntegerList::SortDescending() {
  std::sort(FItems.begin(), FItems.end(), std::greater<std::int32_t>());
}

std::int32_t TIntegerList::GetInteger(int index) const {
  CheckIndex(index);
  return FItems[index];
}

void TIntegerList::SetInteger(int index, std::int32_t value) {
  CheckIndex(index);
  FItems[index] = value;
}

TIntList::TIntList() = default;
TIntList::TIntList(std::int32_t value) { FList.Add(value); }
TIntList::TIntList(const std::vector<std::int32_t>& values) {
  // Not through Add: a reference to itself taken before the first one would free the list.
  for (std::int32_t value : values) FList.Add(value);
}
TIntList::~TIntList() = default;

TRef<IIntegerList> NewIntegerList() { return MakeRef<TIntList>(); }

void TIntList::SetItem(std::int32_t index, std::int32_t value) { FList.SetInteger(index, value); }

std::int32_t TIntList::Add(std::int32_t value) { return FList.Add(value); }

TRef<IIntegerList> TIntList::Add(const std::vector<std::int32_t>& values) {
  for (std::int32_t value : values) FList.Add(value);
  return TRef<IIntegerList>(this);
}

TRef<IIntegerList> TIntList::AddRange(std::int32_t rangeStart, std::int32_t rangeEnd) {
  const std::int64_t low = std::min(rangeStart, rangeEnd);
  const std::int64_t high = std::max(rangeStart, rangeEnd);
  for (std::int64_t value = low; value <= high; ++value)
    FList.Add(static_cast<std::int32_t>(value));
  return TRef<IIntegerList>(this);
}

TRef<IIntegerList> TIntList::Clear() {
  FList.Clear();
  return TRef<IIntegerList>(this);
}

bool TIntList::Search(std::int32_t value) {
  std::int32_t index = 0;
  return Search(value, index);
}

bool TIntList::Search(std::int32_t value, std::int32_t& index) {
  index = FList.Indexof(value);
  return index >= 0;
}

std::int32_t TIntList::GetCount() {
  return FList.Count();
}

std::int32_t TIntList::GetItem(std::int32_t index) {
  return FList.GetInteger(index);
}

TRef<IIntegerList> TIntList::Delete(std::int32_t index) {
  FList.Delete(index);
  return TRef<IIntegerList>(this);
}

TRef<IIntegerList> TIntList::Exchange(std::int32_t index1, std::int32_t index2) {
  FList.Exchange(index1, index2);
  return TRef<IIntegerList>(this);
}

TRef<IIntegerList> CreateIntegerList() { return NewIntegerList(); }

}  // namespace halyard
