// The sparse string list.
#include "util/ebSparseText.h"

#include <cstdint>

namespace halyard {

namespace {

void* const kAbnormalMark = reinterpret_cast<void*>(std::uintptr_t{1});

}  // namespace

void TSparseStringList::GrowTo(int index) {
  while (FStrings.Count() <= index) FStrings.Add("");
}

std::string TSparseStringList::GetStrings(int index) const {
  if (index >= FStrings.Count()) return {};
  return FStrings.Get(index);
}

void TSparseStringList::SetStrings(int index, std::string_view value) {
  GrowTo(index);
  FStrings.Put(index, value);
}

void* TSparseStringList::GetObjects(int index) const {
  if (index >= FStrings.Count()) return nullptr;
  return FStrings.Objects(index);
}

void TSparseStringList::SetObjects(int index, void* value) {
  GrowTo(index);
  FStrings.SetObject(index, value);
}

bool TSparseStringList::GetAbnormal(int index) const {
  return GetObjects(index) == kAbnormalMark;
}

void TSparseStringList::SetAbnormal(int index, bool value) {
  SetObjects(index, value ? kAbnormalMark : nullptr);
}

void TSparseStringList::SetAsStrings(const TStringList& strings) {
  FStrings.Clear();
  FStrings.AddStrings(strings);
}

}  // namespace halyard
