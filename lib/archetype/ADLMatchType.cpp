/*
 * Turns match types into their names and back through one table built from the enumeration's own
 * macro list, so a name's index is its enum value.
 */
#include "archetype/ADLMatchType.h"

#include <array>

namespace halyard {

namespace {
constexpr std::array<const char*, kADLMatchTypeCount> kMatchTypeNames = {
#define HALYARD_MATCH_NAME(name) #name,
    HALYARD_ADL_MATCH_TYPES(HALYARD_MATCH_NAME)
#undef HALYARD_MATCH_NAME
};
}  // namespace

std::string ADLMatchTypeName(TcADLMatchType type) {
  const auto index = static_cast<std::size_t>(type);
  // A value beyond the enumeration, such as one cast from 200, gives an empty string.
  return index < kMatchTypeNames.size() ? kMatchTypeNames[index] : std::string();
}

bool ADLMatchTypeFromName(std::string_view name, TcADLMatchType& type) {
  for (std::size_t i = 0; i < kMatchTypeNames.size(); ++i) {
    if (name == kMatchTypeNames[i]) {
      type = static_cast<TcADLMatchType>(i);
      return true;
    }
  }
  return false;
}

}  // namespace halyard
