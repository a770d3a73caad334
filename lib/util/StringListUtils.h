// Searches over sorted string lists.
#pragma once

#include <string_view>

namespace halyard {

class TStringList;

// The run of items that begin with `prefix` (case-sensitive): `first` and `last` are the indexes
// of its first and last item, both -1 when there is none. The scan stops at the first item after
// the run that does not match. Asserts "Stringlist must be sorted!" when `list` is not sorted.
void FindPrefixRange(const TStringList& list, std::string_view prefix, int& first, int& last);

}  // namespace halyard
