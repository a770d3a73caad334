// A string list for delimited configuration values: splits a line into trimmed items, joins them
// back, and splits archetype paths into name and qualifier steps.
#pragma once

#include <string>
#include <string_view>

#include "core/StringList.h"

namespace halyard {

// A plain (unsorted) string list with line and archetype-path splitting.
class TConfigList : public TStringList {
 public:
  // Clears the list and adds the pieces of `input` between separators (any byte of
  // `separators`), each trimmed. Empty pieces between separators are kept; a separator at the
  // very end adds no empty last item and an empty input adds nothing: "a, b;;c;" with ",;" gives
  // "a", "b", "", "c".
  void ReadLine(std::string_view input, std::string_view separators);
  // The items, each trimmed, joined by `separator`.
  std::string WriteLine(char separator) const;
  // Clears the list and adds the steps of an archetype path as "Name:<step>" and
  // "Qualifier:<code>": /data[at0001]/items gives Name:data, Qualifier:at0001, Name:items. Inside
  // brackets only "]" ends the qualifier, so a qualifier may contain "/".
  void ReadArchetypePath(std::string_view path);
};

}  // namespace halyard
