// User levels read from their wire forms (the current text and the legacy one), written back and
// combined.
#include <string>

#include "FuzzSupport.h"
#include "ebobj/ebUserLevel.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TUserLevelDefault kind = static_cast<TUserLevelDefault>(data[0] % 2);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::Guarded([&] {
    TUserLevel level = StrToUserLevel(text, kind);
    TUserLevel legacy = LegacyStrToUserLevel(text, kind);
    UserLevelToText(level);
    UserLevelToLegacyText(legacy);
    UserLevelIsValid(level);
    TUserLevel both = UnionUserLevels(level, legacy);
    IntersectUserLevels(both, level);
    UpgradeUserLevel(legacy);
    for (int bit = 0; bit < 64; bit += 7) UserLevelHasCapability(both, bit);
    // A valid level survives its own text.
    if (UserLevelIsValid(level) && !UserLevelsEqual(StrToUserLevel(UserLevelToText(level), kind), level))
      __builtin_trap();
  });
  return 0;
}
