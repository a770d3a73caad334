// Severity levels.
#include "medication/UMIMSSeverity.h"

#include <utility>

namespace halyard {

// Keeps severity levels in a list and tracks the safest as each is added, so Sort can reorder the
// list without affecting that choice.
std::int32_t TMIMSSeverityList::Add(const TRef<IMIMSSeverity>& severity) {
  FList.push_back(severity);
  if (!FSafest || severity->GetRank() <= FSafest->GetRank()) FSafest = severity;
  return static_cast<std::int32_t>(FList.size()) - 1;
}

void TMIMSSeverityList::Sort() {
  for (std::size_t i = 0; i < FList.size(); ++i)
    for (std::size_t j = i + 1; j < FList.size(); ++j)
      if (FList[j]->GetRank() < FList[i]->GetRank()) std::swap(FList[i], FList[j]);
}

}  // namespace halyard
