// Atomic observations and their sub-ID order.
#include "capture/UOBXItems.h"

#include <algorithm>

#include "capture/UFormFieldProcessTypes.h"

namespace halyard {

bool TOBXItem::SameAs(const TOBXItem& item) const {
  return OBX2 == item.OBX2 && OBX3 == item.OBX3 && OBX4 == item.OBX4 && OBX5 == item.OBX5;
}

void TOBXItemList::Sort() {
  std::vector<TOBXItem> sorted = FItems;
  std::stable_sort(sorted.begin(), sorted.end(), [](const TOBXItem& a, const TOBXItem& b) {
    return CompareDottedSubIDs(a.OBX4, b.OBX4) < 0;
  });
  FItems.swap(sorted);
}

}  // namespace halyard
