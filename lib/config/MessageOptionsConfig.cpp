// The ticker, message options, document notification and editing defaults.
#include "config/MessageOptionsConfig.h"

#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr const char* kDocumentNotification = "DocumentNotification";
constexpr const char* kUserPrefix = "user_";
constexpr const char* kEmailPrefix = "email_";
constexpr const char* kIntervalPrefix = "interval_";
constexpr const char* kLastSentPrefix = "last_sent_";
constexpr const char* kCountPrefix = "current_document_count_";
constexpr const char* kSaltPrefix = "salt_";

}  // namespace

bool TMessageOptionsConfig::GetDefaultReceivingDoctorsIsConfigured() {
  TConfigBracket bracket(false);
  return !Trim(ConfigStorage(TConfigStore::csGlobal)
                   ->ReadString("ROUTING", "DOCTOR_RECEIVING_NO_ADDRESS_REPORT", ""))
              .empty();
}

bool TMessageOptionsConfig::DefaultConvertOBX_TX_To_FT() {
  return SameText(GetFrameworkConfig()->ServerParameters()->GetServerCountry(), "Australia");
}

// ---------------------------------------------------------------------------------------------
// Document notification

bool TDocumentNotificationConfig::GetEnabled(const std::string& username) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadBool(kDocumentNotification, kUserPrefix + username, false);
}
void TDocumentNotificationConfig::SetEnabled(const std::string& username, bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteBool(kDocumentNotification, kUserPrefix + username, value);
}
std::string TDocumentNotificationConfig::GetEmail(const std::string& username) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadString(kDocumentNotification, kEmailPrefix + username, "");
}
void TDocumentNotificationConfig::SetEmail(const std::string& username, const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kDocumentNotification, kEmailPrefix + username, value);
}
std::string TDocumentNotificationConfig::GetInterval(const std::string& username) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadString(kDocumentNotification, kIntervalPrefix + username, "");
}
void TDocumentNotificationConfig::SetInterval(const std::string& username,
                                              const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kDocumentNotification, kIntervalPrefix + username, value);
}
TDateTime TDocumentNotificationConfig::GetLastSent(const std::string& username) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csState)
      ->ReadDateTime(kDocumentNotification, kLastSentPrefix + username, 0);
}
void TDocumentNotificationConfig::SetLastSent(const std::string& username, TDateTime value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csState)
      ->WriteDateTime(kDocumentNotification, kLastSentPrefix + username, value);
}
int TDocumentNotificationConfig::GetCurrentDocumentCount(const std::string& username) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csState)
      ->ReadInteger(kDocumentNotification, kCountPrefix + username, 0);
}
void TDocumentNotificationConfig::SetCurrentDocumentCount(const std::string& username,
                                                          int value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csState)
      ->WriteInteger(kDocumentNotification, kCountPrefix + username, value);
}
std::string TDocumentNotificationConfig::GetSalt(const std::string& username) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csState)
      ->ReadString(kDocumentNotification, kSaltPrefix + username, "");
}

void TDocumentNotificationConfig::RetrieveUsers(TStringList& list) {
  {
    TConfigBracket bracket(false);
    ConfigStorage(TConfigStore::csGlobal)->ReadSection(kDocumentNotification, list);
  }
  const std::string prefix = kUserPrefix;
  for (int i = list.Count() - 1; i >= 0; --i) {
    const std::string name = list[i];
    if (name.compare(0, prefix.size(), prefix) == 0)
      list.Put(i, name.substr(prefix.size()));
    else
      list.Delete(i);
  }
}

bool TDocumentNotificationConfig::UserExists(const std::string& username) {
  if (username.empty()) return false;
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ValueExists(kDocumentNotification, kUserPrefix + username);
}

void TDocumentNotificationConfig::AddUser(const std::string& username, const std::string& email,
                                          const std::string& interval, const std::string& salt,
                                          bool enabled, TDateTime lastSent,
                                          int currentDocumentCount) {
  SetEnabled(username, enabled);
  SetEmail(username, email);
  SetInterval(username, interval);
  {
    TConfigBracket bracket(true);
    ConfigStorage(TConfigStore::csState)
        ->WriteString(kDocumentNotification, kSaltPrefix + username, salt);
  }
  SetLastSent(username, lastSent);
  SetCurrentDocumentCount(username, currentDocumentCount);
}

void TDocumentNotificationConfig::UpdateUser(const std::string& username,
                                             const std::string& email,
                                             const std::string& interval, bool enabled,
                                             TDateTime lastSent, int currentDocumentCount) {
  SetEnabled(username, enabled);
  SetEmail(username, email);
  SetInterval(username, interval);
  SetLastSent(username, lastSent);
  SetCurrentDocumentCount(username, currentDocumentCount);
}

// The state view holds the last three values; it is asked directly rather than relying on it
// sharing the global store's settings.
void TDocumentNotificationConfig::RemoveUser(const std::string& username) {
  TConfigBracket bracket(true);
  TRef<IebStorage> global = ConfigStorage(TConfigStore::csGlobal);
  TRef<IebStorage> state = ConfigStorage(TConfigStore::csState);
  for (const char* prefix : {kUserPrefix, kEmailPrefix, kIntervalPrefix})
    global->DeleteKey(kDocumentNotification, prefix + username);
  for (const char* prefix : {kLastSentPrefix, kCountPrefix, kSaltPrefix})
    state->DeleteKey(kDocumentNotification, prefix + username);
}

void TDocumentNotificationConfig::RemoveUsers(const TStringList& usersToKeep) {
  TStringList users;
  RetrieveUsers(users);
  for (int i = 0; i < users.Count(); ++i) {
    bool keep = false;
    for (int k = 0; k < usersToKeep.Count() && !keep; ++k)
      keep = SameText(usersToKeep[k], users[i]);
    if (!keep) RemoveUser(users[i]);
  }
}

// ---------------------------------------------------------------------------------------------
// Editing defaults

std::string TEditingDefaults::DefaultAreaCode() { return GetCountry() == "AUS" ? "07" : "09"; }

std::string TEditingDefaults::DefaultCountryCode() {
  const std::string country = GetCountry();
  if (country == "AUS") return "61";
  if (country == "NZL") return "64";
  return "";
}

std::string TEditingDefaults::DefaultMobileAreaCode() {
  const std::string country = GetCountry();
  if (country == "AUS") return "04";
  if (country == "NZL") return "2";
  return "";
}

}  // namespace halyard
