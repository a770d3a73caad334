// The sorted, duplicate-free string list and its nearest-match search.
#include "ui/eblist.h"

#include "core/StrCase.h"

namespace halyard {

TebStringList::TebStringList() {
  SetDuplicates(dupIgnore);
  SetCaseSensitive(false);
  SetSorted(true);
}

int TebStringList::FindNearest(std::string_view text, bool ignoreCase) const {
  if (Count() == 0) return -1;
  if (text.empty()) return 0;
  const std::string wanted = ignoreCase ? UpperCase(text) : std::string(text);
  auto compared = [this, ignoreCase](int index) {
    return ignoreCase ? UpperCase(Get(index)) : Get(index);
  };
  auto beginsWithWanted = [&wanted](const std::string& line) {
    return line.compare(0, wanted.size(), wanted) == 0;
  };
  int low = 0;
  int high = Count() - 1;
  int middle = 0;
  bool met = false;
  while (high >= low) {
    middle = (low + high) / 2;
    const std::string line = compared(middle);
    if (beginsWithWanted(line)) {
      met = true;
      break;
    }
    if (CompareStr(wanted, line) < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  if (!met) return -1;
  while (middle > 0 && beginsWithWanted(compared(middle - 1))) --middle;
  return middle;
}

}  // namespace halyard
