// The HD/text pair list. Its assertions guard the pairing of the two lists it keeps.
#include "collections/UHDStringPairList.h"

#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

THDStringPairList::THDStringPairList() : FHDList(NewHDList()) {}

THDStringPairList::~THDStringPairList() = default;

TRef<IHL7HD> THDStringPairList::GetHD(std::int32_t AIndex) {
  return FHDList->GetItem(AIndex);
}

std::string THDStringPairList::GetStringValue(std::int32_t AIndex) {
  return FStringList.Get(AIndex);
}

void THDStringPairList::Clear() {
  for (std::int32_t index = FHDList->GetCount() - 1; index >= 0; --index) FHDList->Delete(index);
  FStringList.Clear();
}

void THDStringPairList::Delete(std::int32_t AIndex) {
  // Checked on the text list first so that a bad index leaves both lists as they were.
  FStringList.Get(AIndex);
  FHDList->Delete(AIndex);
  FStringList.Delete(AIndex);
}

std::int32_t THDStringPairList::Add(const TRef<IHL7HD>& AHD, const std::string& AString) {
  HALYARD_ASSERT(AHD, "Assertion failure");
  const std::int32_t index = FHDList->Add(AHD);
  const std::int32_t stringIndex = FStringList.Add(AString);
  HALYARD_ASSERT(index == stringIndex, "Assertion failure");
  return index;
}

std::int32_t THDStringPairList::IndexOf(const TRef<IHL7HD>& AHD, const std::string& AString) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (FStringList.Get(index) == AString && SameHD(FHDList->GetItem(index), AHD)) return index;
  }
  return -1;
}

std::int32_t THDStringPairList::GetCount() {
  HALYARD_ASSERT(FHDList->GetCount() == FStringList.Count(), "Assertion failure");
  return FHDList->GetCount();
}

std::int32_t THDStringPairList::IndexOfFirstHDComponent(const std::string& ANamespace,
                                                        const std::string& AString,
                                                        bool ACaseSensitive) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (FStringList.Get(index) != AString) continue;
    const std::string nameSpace = FHDList->GetItem(index)->GetNameSpaceID();
    if (ACaseSensitive ? nameSpace == ANamespace : SameText(nameSpace, ANamespace)) return index;
  }
  return -1;
}

}  // namespace halyard
