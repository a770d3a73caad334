// Outgoing mail and the automatic upgrade check.
#include "config/EmailUpgradeConfig.h"

#include "config/ConfigTextRoutines.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

constexpr const char* kEmail = "EMAIL";
constexpr const char* kAdmin = "ADMIN";
constexpr const char* kFrom = "FROM";
constexpr const char* kDefaultAdminAddress = "support@quandrel.example";
constexpr const char* kUpgrade = "UPGRADE_CONFIG";
constexpr const char* kEnabled = "ENABLED";

}  // namespace

std::string TEMailConfig::GetAdminAddress() {
  TConfigBracket bracket(false);
  const std::string stored =
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kEmail, kAdmin, kDefaultAdminAddress);
  return IsValidEmailAddress(stored) ? stored : kDefaultAdminAddress;
}

void TEMailConfig::SetAdminAddress(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kEmail, kAdmin, value);
}

std::string TEMailConfig::GetFromAddress() {
  std::string stored;
  {
    TConfigBracket bracket(false);
    stored = ConfigStorage(TConfigStore::csGlobal)->ReadString(kEmail, kFrom, ExecutablePath());
  }
  return IsValidEmailAddress(stored) ? stored : DefaultEmailAddress();
}

void TEMailConfig::SetFromAddress(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kEmail, kFrom, value);
}

bool TUpgradeConfig::GetEnabled() {
  TConfigBracket bracket(false);
  const bool global = ConfigStorage(TConfigStore::csGlobal)->ReadBool(kUpgrade, kEnabled, true);
  return ConfigStorage(TConfigStore::csShared)->ReadBool(kUpgrade, kEnabled, global);
}

void TUpgradeConfig::SetEnabled(bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csShared)->WriteBool(kUpgrade, kEnabled, value);
}

}  // namespace halyard
