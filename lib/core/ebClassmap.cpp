// Class map.
#include "core/ebClassmap.h"

#include "core/StrCase.h"

namespace halyard {

TClassRef::~TClassRef() = default;

std::string TTypeClassRef::ClassName() const {
  return ClassNameOf(FType);
}

void TClassMap::AddClass(const std::string& key, const TClassRef* aClass) {
  if (!FClassDict.emplace(UpperCase(key), aClass).second)
    throw EListError("Duplicates not allowed");
}

void TClassMap::AddClass(const TClassRef* aClass) {
  AddClass(aClass->ClassName(), aClass);
}

void TClassMap::RemoveClass(const TClassRef* aClass) {
  auto entry = FClassDict.find(UpperCase(aClass->ClassName()));
  if (entry == FClassDict.end())
    throw EClassMapException("Unable to remove class %s", {aClass->ClassName()});
  FClassDict.erase(entry);
}

bool TClassMap::HasClass(const TClassRef* aClass) const {
  for (const auto& entry : FClassDict)
    if (entry.second == aClass) return true;
  return false;
}

bool TClassMap::HasClassByName(const std::string& aClassName) const {
  return FClassDict.count(UpperCase(aClassName)) != 0;
}

const TClassRef* TClassMap::ImplementingClass(const std::string& key) const {
  std::string ignored;
  return ImplementingClassbyName(key, ignored);
}

const TClassRef* TClassMap::ImplementingClassbyName(const std::string& key,
                                                    std::string& value) const {
  value.clear();
  auto entry = FClassDict.find(UpperCase(key));
  if (entry != FClassDict.end()) {
    value = entry->second->ClassName();
    return entry->second;
  }
  if (FDefaultClass) return FDefaultClass;
  if (FExceptionOnNotFound) throw EClassMapException("No Implementing Class or Default class");
  return nullptr;
}

const TClassRef* TClassMap::GetClassRef(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  auto entry = FClassDict.begin();
  std::advance(entry, index);
  return entry->second;
}

}  // namespace halyard
