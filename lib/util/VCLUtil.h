// Small helpers of the user-interface code that need no window: reversing a list and listing an
// enumeration's names.
#pragma once

#include <span>

#include "core/StringList.h"

namespace halyard {

// Reverses the order of the list's lines (and their objects) in place; a sorted list raises
// EListError.
void ReverseStrings(TStringList& list);

// Clears `list` and adds the names of an enumeration from its lowest value up, each line
// carrying its ordinal as its object (read it back with reinterpret_cast<std::intptr_t>).
void EnumNamesToStrings(std::span<const char* const> names, TStringList& list);

}  // namespace halyard
