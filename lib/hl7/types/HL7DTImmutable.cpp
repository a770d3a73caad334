// The read-only HD list.
#include "hl7/types/HL7DTImmutable.h"

#include <string>

#include "hl7/types/HL7Immutable.h"
#include "util/ebCommon.h"

namespace halyard {

// Builds a fixed snapshot of HD values: the constructors are the only writers of FList, reads come
// from it, and every changing operation throws before touching it. The wrapping in TImmutableHD
// happens inside the loop because a source such as a decoder list hands out one item object that
// moves to the repeat last asked for.
THDImmutableList::THDImmutableList(const TRef<IHL7HDList>& list) {
  if (!list) return;
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    FList.push_back(MakeRef<TImmutableHD>(list->GetItem(index)));
}

// The delegated constructor fills FList first, so `hd` lands at the old count: index 2 after a
// two-item list, index 0 after a null one.
THDImmutableList::THDImmutableList(const TRef<IHL7HDList>& list, const TRef<IHL7HD>& hd)
    : THDImmutableList(list) {
  FList.push_back(MakeRef<TImmutableHD>(hd));
}

std::int32_t THDImmutableList::GetCount() {
  return static_cast<std::int32_t>(FList.size());
}

TRef<IHL7HD> THDImmutableList::GetItem(std::int32_t index) {
  // The vector's own indexing does not check bounds; an empty list rejects every index here.
  if (index < 0 || index >= GetCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FList[index];
}

std::int32_t THDImmutableList::Add(const TRef<IHL7HD>&) {
  throw EHL7ImmutableViolationAttempt(kImmutableAdd);
}

void THDImmutableList::Delete(std::int32_t) {
  throw EHL7ImmutableViolationAttempt(kImmutableDelete);
}

void THDImmutableList::Swap(std::int32_t, std::int32_t) {
  throw EHL7ImmutableViolationAttempt(kImmutableSwap);
}

void THDImmutableList::Delete_Invalid_Items() {
  throw EHL7ImmutableViolationAttempt(kImmutableDeleteInvalidItems);
}

}  // namespace halyard
