// A string list that is always sorted without regard to case and ignores duplicates, with a
// search for the first line that begins with a text.
#pragma once

#include <string>
#include <string_view>

#include "core/StringList.h"

namespace halyard {

// Sorted, case-insensitive, duplicates ignored (adding a line it holds does nothing).
class TebStringList : public TStringList {
 public:
  TebStringList();

  // The first line beginning with `text` found by binary search over the list (upper-casing
  // both sides with `ignoreCase`, comparing bytes otherwise); -1 when none is met or the list is
  // empty; 0 for an empty `text`. The search relies on the list's order agreeing with the byte
  // order of the compared forms.
  int FindNearest(std::string_view text, bool ignoreCase) const;
};

}  // namespace halyard
