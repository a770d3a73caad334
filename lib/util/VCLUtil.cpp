// List reversal and enumeration names.
#include "util/VCLUtil.h"

#include <cstdint>

namespace halyard {

void ReverseStrings(TStringList& list) {
  // A sorted list raises EListError from Exchange: its order is its sort order.
  for (int low = 0, high = list.Count() - 1; low < high; ++low, --high) list.Exchange(low, high);
}

void EnumNamesToStrings(std::span<const char* const> names, TStringList& list) {
  list.Clear();
  for (std::size_t ordinal = 0; ordinal < names.size(); ++ordinal)
    list.AddObject(names[ordinal], reinterpret_cast<void*>(static_cast<std::intptr_t>(ordinal)));
}

}  // namespace halyard
