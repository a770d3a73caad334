// The integer list over a vector, and its reference-counted owner.
#include "collections/TInt.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {

TIntegerList::~TIntegerList() = default;

void TIntegerList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

int TIntegerList::Add(std::int32_t Value) {
  FItems.push_back(Value);
  return Count() - 1;
}

void TIntegerList::AddList(const TIntegerList& AList) {
  // Copy first: AList may be this list.
  const std::vector<std::int32_t> values = AList.FItems;
  FItems.insert(FItems.end(), values.begin(), values.end());
}

void TIntegerList::AddToTStrings(TStringList& AList) const {
  for (std::int32_t value : FItems) AList.Add(std::to_string(value));
}

void TIntegerList::Assign(const TIntegerList& Source) {
  if (&Source != this) FItems = Source.FItems;
}

void TIntegerList::Insert(int Index, std::int32_t Value) {
  if (Index < 0 || Index > Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  FItems.insert(FItems.begin() + Index, Value);
}

void TIntegerList::Delete(int Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TIntegerList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[Index1], FItems[Index2]);
}

int TIntegerList::Indexof(std::int32_t AValue) const {
  auto found = std::find(FItems.begin(), FItems.end(), AValue);
  return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

// Compared with < and >, never by subtraction, which wraps for values more than 2^31 apart.
void TIntegerList::SortAscending() {
  std::sort(FItems.begin(), FItems.end());
}

void TIntegerList::SortDescending() {
  std::sort(FItems.begin(), FItems.end(), std::greater<std::int32_t>());
}

std::int32_t TIntegerList::GetInteger(int Index) const {
  CheckIndex(Index);
  return FItems[Index];
}

void TIntegerList::SetInteger(int Index, std::int32_t Value) {
  CheckIndex(Index);
  FItems[Index] = Value;
}

TIntList::TIntList() = default;
TIntList::~TIntList() = default;

std::int32_t TIntList::GetCount() {
  return FList.Count();
}

std::int32_t TIntList::GetItem(std::int32_t AIndex) {
  return FList.GetInteger(AIndex);
}

TRef<IIntegerList> TIntList::Delete(std::int32_t AIndex) {
  FList.Delete(AIndex);
  return TRef<IIntegerList>(this);
}

TRef<IIntegerList> TIntList::Exchange(std::int32_t AIndex1, std::int32_t AIndex2) {
  FList.Exchange(AIndex1, AIndex2);
  return TRef<IIntegerList>(this);
}

}  // namespace halyard
