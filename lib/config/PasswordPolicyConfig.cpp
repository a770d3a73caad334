// Composition rules of user passwords.
#include "config/PasswordPolicyConfig.h"

#include <algorithm>

namespace halyard {

namespace {
constexpr const char* kSection = "PASSWORD_POLICY";
}  // namespace

int TPasswordPolicyConfig::ReadRule(const char* key, int floor) {
  TConfigBracket bracket(false);
  return std::max(ConfigStorage(TConfigStore::csGlobal)->ReadInteger(kSection, key, floor), floor);
}

void TPasswordPolicyConfig::WriteRule(const char* key, int value, int floor) {
  value = std::max({value, floor, 0});
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteInteger(kSection, key, value);
}

}  // namespace halyard
