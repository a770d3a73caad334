// The HD/text pair list. Its assertions guard the pairing of the two lists it keeps.
#include "collections/UHDStringPairList.h"

#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

THDStringPairList::THDStringPairList() : FHDList(NewHDList()) {}

THDStringPairList::~THDStringPairList() = default;

TRef<IHL7HD> THDStringPairList::GetHD(std::int32_t index) {
  return FHDList->GetItem(index);
}

std::string THDStringPairList::GetStringValue(std::int32_t index) {
  return FStringList.Get(index);
}

void THDStringPairList::Clear() {
  for (std::int32_t index = FHDList->GetCount() - 1; index >= 0; --index) FHDList->Delete(index);
  FStringList.Clear();
}

void THDStringPairList::Delete(std::int32_t index) {
  // Checked on the text list first so that a bad index leaves both lists as they were.
  FStringList.Get(index);
  FHDList->Delete(index);
  FStringList.Delete(index);
}

std::int32_t THDStringPairList::Add(const TRef<IHL7HD>& hd, const std::string& text) {
  HALYARD_ASSERT(hd, "Assertion failure");
  const std::int32_t index = FHDList->Add(hd);
  const std::int32_t stringIndex = FStringList.Add(text);
  HALYARD_ASSERT(index == stringIndex, "Assertion failure");
  return index;
}

std::int32_t THDStringPairList::IndexOf(const TRef<IHL7HD>& hd, const std::string& text) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (FStringList.Get(index) == text && SameHD(FHDList->GetItem(index), hd)) return index;
  }
  return -1;
}

std::int32_t THDStringPairList::GetCount() {
  HALYARD_ASSERT(FHDList->GetCount() == FStringList.Count(), "Assertion failure");
  return FHDList->GetCount();
}

std::int32_t THDStringPairList::IndexOfFirstHDComponent(const std::string& nameSpace,
                                                        const std::string& text,
                                                        bool caseSensitive) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (FStringList.Get(index) != text) continue;
    const std::string itemNameSpace = FHDList->GetItem(index)->GetNameSpaceID();
    if (caseSensitive ? itemNameSpace == nameSpace : SameText(itemNameSpace, nameSpace))
      return index;
  }
  return -1;
}

}  // namespace halyard
