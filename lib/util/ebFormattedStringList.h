// A string list that expands tabs to fixed stops as lines are added, for showing plain-text
// reports in controls that have no tab stops.
#pragma once

#include <string>
#include <string_view>

#include "core/StringList.h"

namespace halyard {

// A string list whose lines have their tabs expanded to stops every 8 columns.
class TFormatStringList : public TStringList {
 public:
  static constexpr int kTabWidth = 8;

  // Adds `text` with `object`, each tab first replaced by blanks up to the next stop (a tab at
  // column c, counted from 0 in code points, becomes 8 - c mod 8 blanks). Returns the index.
  int AddFormattedString(std::string_view text, void* object);
  // Appends (does not clear) the lines of `text` through AddFormattedString: lines end at LF, CR
  // is dropped wherever it is, and the text after the last LF is a last line even when empty.
  void LoadFromText(std::string_view text);
  // The lines joined by CR LF, without a line break after the last; "" for an empty list.
  std::string FreeText() const;
};

}  // namespace halyard
