/*
 * Names and their counts sit in one small list that adding, deleting and reading scan from the
 * front with CompareText, so "Obs" and "OBS" share an entry, which keeps the spelling first added.
 */
#include "archetype_ui/editor/ebinstanceCounter.h"

#include <algorithm>

#include "core/StrCase.h"

namespace halyard {

std::vector<std::pair<std::string, int>>::iterator TStringInstanceCounter::Find(const std::string& anInstance) {
  return std::find_if(FInstanceList.begin(), FInstanceList.end(),
                      [&](const auto& entry) { return CompareText(entry.first, anInstance) == 0; });
}

int TStringInstanceCounter::AddInstance(const std::string& anInstance) {
  auto entry = Find(anInstance);
  if (entry == FInstanceList.end()) {
    FInstanceList.emplace_back(anInstance, 1);
    return 1;
  }
  return ++entry->second;
}

int TStringInstanceCounter::DeleteInstance(const std::string& anInstance) {
  auto entry = Find(anInstance);
  if (entry == FInstanceList.end()) return 0;
  // No entry stays behind with a count of 0, so a name added again later starts at 1 and at the
  // end of the list.
  if (entry->second <= 1) {
    FInstanceList.erase(entry);
    return 0;
  }
  return --entry->second;
}

int TStringInstanceCounter::InstanceCount(const std::string& anInstance) const {
  for (const auto& entry : FInstanceList) {
    if (CompareText(entry.first, anInstance) == 0) return entry.second;
  }
  return 0;
}

}  // namespace halyard
