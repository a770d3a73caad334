// The Australian street-type words and their abbreviations, for comparing street lines and for
// finding where a street line ends in free text.
#pragma once

#include <string>
#include <string_view>

#include "core/StringList.h"

namespace halyard {

// The built-in street-type words, upper case, in their fixed order (unsorted, duplicates kept,
// searches ignore case).
class TStreetList : public TStringList {
 public:
  TStreetList();

  // The words joined by " | "; the blanks around each bar belong to the alternatives, so callers
  // insert the text into a larger expression as it is.
  std::string AsRegularExpressionString() const;
  static std::string AsRegularExpression();

  // The 1-based position of the blank before the first word of the list (in list order, not the
  // leftmost in the text) found in `aStr` between two blanks, case-sensitive; with `atEnd` the
  // position of that word's last character. 0 when no word occurs.
  int InString(std::string_view aStr, bool atEnd) const;
};

}  // namespace halyard
