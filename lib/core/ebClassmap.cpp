// Class map.
#include "core/ebClassmap.h"

#include "core/StrCase.h"

namespace halyard {

TClassRef::~TClassRef() = default;

std::string TTypeClassRef::ClassName() const {
  return ClassNameOf(FType);
}

void TClassMap::AddClass(const std::string& key, const TClassRef* classRef) {
  if (!FClassDict.emplace(UpperCase(key), classRef).second)
    throw EListError("Duplicates not allowed");
}

void TClassMap::AddClass(const TClassRef* classRef) {
  AddClass(classRef->ClassName(), classRef);
}

void TClassMap::RemoveClass(const TClassRef* classRef) {
  auto entry = FClassDict.find(UpperCase(classRef->ClassName()));
  if (entry == FClassDict.end())
    throw EClassMapException("Unable to remove class %s", {classRef->ClassName()});
  FClassDict.erase(entry);
}

bool TClassMap::HasClass(const TClassRef* classRef) const {
  for (const auto& entry : FClassDict)
    if (entry.second == classRef) return true;
  return false;
}

bool TClassMap::HasClassByName(const std::string& className) const {
  return FClassDict.count(UpperCase(className)) != 0;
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
