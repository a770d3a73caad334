// Searches over sorted string lists.
#include "util/StringListUtils.h"

#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {

void FindPrefixRange(const TStringList& list, std::string_view prefix, int& first, int& last) {
  HALYARD_ASSERT(list.Sorted(), "Stringlist must be sorted!");
  first = -1;
  last = -1;
  for (int index = 0; index < list.Count(); ++index) {
    if (list[index].starts_with(prefix)) {
      if (first < 0) first = index;
      last = index;
    } else if (first >= 0) {
      break;
    }
  }
}

}  // namespace halyard
