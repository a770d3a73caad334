// Small helpers of the class-model file tests.
#pragma once

#include <string>

#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

// The names of the list's items joined by ",".
inline std::string Names(const TRef<IRTTIElementList>& list) {
  std::string names;
  for (int index = 0; list && index < list->GetCount(); ++index) names += (index ? "," : "") + list->GetItems(index)->GetName();
  return names;
}

inline TRef<IRTTIProperty> PropertyOf(const TRef<IRTTIClass>& aClass, const std::string& name) {
  return aClass ? Supports<IRTTIProperty>(aClass->GetMembers()->GetItemByName(name)) : nullptr;
}

// Appended in place: GCC 12 at -O2 takes `std::string(literal) + "/" + name` for a copy past
// the temporary's inline buffer (-Warray-bounds), a known false alarm of its string inlining.
inline std::string RttiData(const std::string& name) {
  std::string path(HALYARD_RTTI_DATA);
  path += '/';
  path += name;
  return path;
}

}  // namespace halyard
