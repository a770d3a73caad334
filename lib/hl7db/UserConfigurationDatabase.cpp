#include "hl7db/UserConfigurationDatabase.h"

#include <vector>

#include "config/ConfigValues.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7db/ebSQLiteQuery.h"
#include "platform/MachineSecretKey.h"
#include "platform/Paths.h"
#include "platform/UData.h"
#include "store/SQLiteDB.h"
#include "store/StoreFiles.h"

namespace halyard {

namespace {

constexpr const char* kUserSubSelect[] = {" SELECT id", " FROM users",
                                          " WHERE LOWER(username) = LOWER(:username)"};
constexpr const char* kDeviceUserSubSelect[] = {"  SELECT id", "  FROM users",
                                                "  WHERE LOWER(username) = LOWER(:username)"};
constexpr const char* kDeviceColumns =
    "SELECT d.id, d.device, d.operatingSystem, d.browser, d.code, d.id, d.addedDateTime, d.name, "
    "d.userAgent, d.expiry";

// The base names of the multi-factor settings.
constexpr const char* kMultiFactorBaseNames[] = {
    "totpAuthenticationState",          "totpAuthenticationKey",
    "totpAuthenticationContact",        "totpAuthenticationEnabledDateUTC",
    "totpAuthenticationDisabledDateUTC", "totpAuthenticationLastSuccessDateUTC",
    "mfaPreferencedDate",               "exemptFrom2faRequirement"};
constexpr const char* kAuthenticationKeyName = "totpAuthenticationKey";
// SQLite's type code of a NULL column value (SQLITE_NULL).
constexpr int kSQLiteNullType = 5;

void AddUserSubSelect(IAutomaticQuery& query, const char* const (&lines)[3]) {
  query.AddSQL("WHERE user_id = (");
  for (const char* line : lines) query.AddSQL(std::string(line));
  query.AddSQL(")");
}

void AddDeviceUserSubSelect(IAutomaticQuery& query) {
  for (const char* line : kDeviceUserSubSelect) query.AddSQL(std::string(line));
  query.AddSQL(")");
}

bool EndsWithText(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && SameText(text.substr(text.size() - tail.size()), tail);
}

// The row of a device as the retrieve operations report it (columns of kDeviceColumns).
void FillDevice(IAutomaticQuery& query, IData& row, const std::string& code) {
  row.SetPropertyInteger("trustedDeviceIdentifier", query.GetFields(0).AsInt64());
  row.SetPropertyInteger("deviceIdentifier", query.GetFields(5).AsInt64());
  row.SetProperty("device", query.GetFields(1).AsString());
  row.SetProperty("operatingSystem", query.GetFields(2).AsString());
  row.SetProperty("browser", query.GetFields(3).AsString());
  row.SetProperty("code", code);
  row.SetProperty("name", query.GetFields(7).AsString());
  row.SetProperty("userAgent", query.GetFields(8).AsString());
  row.SetPropertyDateTime("addedDateTime", query.GetFields(6).AsDateTime());
  row.SetPropertyDateTime("expiryDateTime", query.GetFields(9).AsDateTime());
}

bool TableExists(TSQLiteDatabase& database, const char* table) {
  TSQLiteStatement statement(database,
                             "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  statement.BindText(1, table);
  return statement.Step();
}

void SetCodeParam(IAutomaticQuery& query, const std::string& name, const std::string& value) {
  TebParam& param = query.GetParameter(name);
  param.SetSensitive(true);
  param.SetAsString(value);
}

}  // namespace

std::string UserConfigurationKeyFile(const std::string& databaseFile) {
  std::string file = databaseFile;
  // A scratch copy is "<database>.<GUID>.importing".
  const std::string suffix = kImportingSuffix;
  if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(),
                                                  suffix) == 0) {
    file.erase(file.size() - suffix.size());
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos) file.erase(dot);
  }
  const std::size_t slash = file.rfind('/');
  const std::size_t dot = file.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) file.erase(dot);
  return file + ".key";
}

TSecretCipherKey UserConfigurationKey(const std::string& databaseFile, TMachineKeyUse use) {
  TMachineSecretKey key{};
  std::string reason;
  if (!TryMachineSecretKey(UserConfigurationKeyFile(databaseFile), key, reason, use))
    throw EUserConfigurationDatabase("No machine key for secret settings: %s", TArgs{reason});
  TSecretCipherKey result{};
  std::copy(key.begin(), key.end(), result.begin());
  return result;
}

bool UserConfigurationHoldsEncipheredValues(const std::string& databaseFile) {
  if (!FileExists(databaseFile)) return false;
  TSQLiteDatabase database;
  database.Open(databaseFile, false);
  database.SetBusyTimeout(5000);
  const std::string marker = std::string(kSecretCipherMarker) + "%";
  const struct {
    const char* Table;
    const char* Query;
  } probes[] = {
      {kUserSettingsTable, "SELECT 1 FROM user_settings WHERE value LIKE ?1 LIMIT 1"},
      {kUserDevicesTable,
       "SELECT 1 FROM user_2fa_devices_v2 WHERE code LIKE ?1 OR candidatecode LIKE ?1 LIMIT 1"},
  };
  for (const auto& probe : probes) {
    if (!TableExists(database, probe.Table)) continue;
    TSQLiteStatement values(database, probe.Query);
    values.BindText(1, marker);
    if (values.Step()) return true;
  }
  return false;
}

int EncipherClearUserConfigurationSecrets(const std::string& databaseFile) {
  if (!FileExists(databaseFile)) return 0;
  {
    TSQLiteDatabase probe;
    probe.Open(databaseFile, false);
    probe.SetBusyTimeout(5000);
    if (!TableExists(probe, kUserSettingsTable) && !TableExists(probe, kUserDevicesTable))
      return 0;
  }
  TUserConfigurationDatabase database(databaseFile);
  // The rows are rewritten in place: the clear bytes must not stay behind in freed space.
  database.Database().Execute("PRAGMA secure_delete = ON");
  database.StartTransaction(TConvertibleTransactionKind::Immediate);
  const int rewritten =
      database.EncipherClearAuthenticationKeys() + database.EncipherClearDeviceCodes();
  database.Commit();
  return rewritten;
}

bool UserConfigurationKeyInUse(const std::string& keyFile) {
  const std::string databaseFile = SettingsFileOfKey(keyFile);
  return !databaseFile.empty() && UserConfigurationHoldsEncipheredValues(databaseFile);
}

bool IsMultiFactorSettingName(const std::string& name) {
  for (const char* base : kMultiFactorBaseNames)
    if (EndsWithText(name, base)) return true;
  return false;
}

std::string SettingAssociatedData(const std::string& user, const std::string& name) {
  return UpperCase(user) + "\n" + UpperCase(name);
}

TUserConfigurationDatabase::TUserConfigurationDatabase(const std::string& fileName,
                                                       bool logStatements)
    : TConvertibleDatabase(fileName, logStatements) {
  Initialize();
}

void TUserConfigurationDatabase::DefineTables(IConvertibleDatabaseTableList& tables) {
  TRef<IConvertibleDatabaseTableColumn> id =
      NewConvertibleDatabaseTableColumn()->Setup("id", dtInteger, false, true);
  TRef<IConvertibleDatabaseTableColumn> userId =
      NewConvertibleDatabaseTableColumn()->Setup("user_id", dtInteger, false, false);

  TRef<IConvertibleDatabaseTable> users = tables.New(kUsersTable);
  users->GetColumns()->Add(id);
  users->GetColumns()->Add("username", dtText, false, false);

  TRef<IConvertibleDatabaseTable> settings = tables.New(kUserSettingsTable);
  settings->GetColumns()->Add(id);
  settings->GetColumns()->Add(userId);
  settings->GetColumns()->Add("name", dtText, false, false)->Add("value", dtText, true, false);

  TRef<IConvertibleDatabaseTable> devices = tables.New(kUserDevicesTable);
  devices->GetColumns()->Add(id);
  devices->GetColumns()
      ->Add("device", dtText, true, false)
      ->Add("operatingSystem", dtText, false, false)
      ->Add("browser", dtText, false, false)
      ->Add("code", dtText, false, false)
      ->Add("candidatecode", dtText, true, false)
      ->Add("expiry", dtText, false, false)
      ->Add("addedDateTime", dtText, false, false)
      ->Add("name", dtText, true, false)
      ->Add("userAgent", dtText, true, false);
  devices->GetColumns()->Add(userId);
}

void TUserConfigurationDatabase::UpgradeActions(TSQLiteDatabase&) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("UpgradeActions");
  query->AddSQL(
      "SELECT name FROM sqlite_master WHERE type=\"table\" AND name = \"user_2fa_devices\"");
  query->Open("TUserConfigurationDatabase.UpgradeActions - 1");
  if (!query->HasResult()) return;
  query->Close();
  query->ClearSQL();
  query->AddSQL(
      "SELECT name FROM sqlite_master WHERE type=\"table\" AND name = \"user_2fa_device_map\"");
  query->Open("TUserConfigurationDatabase.UpgradeActions - 2");
  if (!query->HasResult()) return;
  query->Close();
  query->ClearSQL();
  query->AddSQL("SELECT d.id");
  query->AddSQL("FROM user_2fa_devices_v2 d");
  query->Open("TUserConfigurationDatabase.UpgradeActions - 2.1");
  const bool empty = !query->HasResult();
  query->Close();
  if (empty) {
    query->ClearSQL();
    query->AddSQL(
        "INSERT INTO user_2fa_devices_v2 ( id, device, operatingsystem, browser, code, "
        "candidatecode, expiry, addeddatetime, name, useragent, user_id)");
    query->AddSQL(
        "SELECT dm.id, d.device, d.operatingsystem, d.browser, d.code, NULL, "
        "DateTime(current_timestamp, \"+30 day\") new_expiry, dm.addeddatetime, dm.name, "
        "dm.useragent, dm.user_id");
    query->AddSQL("FROM user_2fa_devices d INNER JOIN user_2fa_device_map dm ON d.id = dm.device_id");
    query->Execute("TUserConfigurationDatabase.UpgradeActions - 3");
  }
  query->ClearSQL();
  query->AddSQL("DROP TABLE user_2fa_device_map");
  query->Execute("TUserConfigurationDatabase.UpgradeActions - 4");
  query->ClearSQL();
  query->AddSQL("DROP TABLE user_2fa_devices");
  query->Execute("TUserConfigurationDatabase.UpgradeActions - 5");
  Commit();
}

bool TUserConfigurationDatabase::IsSensitiveValue(const std::string& table,
                                                  const std::string& column) {
  // Imported settings may carry multi-factor data whatever their name.
  if (SameText(table, kUserSettingsTable) && SameText(column, "value")) return true;
  return TConvertibleDatabase::IsSensitiveValue(table, column);
}

const TSecretCipherKey& TUserConfigurationDatabase::Key(TMachineKeyUse use) {
  if (!FHaveKey) {
    FKey = UserConfigurationKey(FileName(), use);
    FHaveKey = true;
  }
  return FKey;
}

// ---- Users ----------------------------------------------------------------------------------

std::int32_t TUserConfigurationDatabase::UserList(TStringList* list) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("UserList");
  query->AddSQL("SELECT username");
  query->AddSQL("FROM users");
  query->AddSQL("ORDER BY username ASC");
  query->Open();
  std::int32_t count = 0;
  for (; !query->GetEOF(); query->Next(), ++count)
    if (list) list->Add(query->GetFields(0).AsTrimString());
  return count;
}

bool TUserConfigurationDatabase::UserExists(const std::string& user) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("UserExists");
  query->AddSQL("SELECT id");
  query->AddSQL("FROM users");
  query->AddSQL("WHERE LOWER(username) = LOWER(:username)");
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->Open();
  return query->HasResult();
}

void TUserConfigurationDatabase::AddUser(const std::string& user) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("AddUser");
  query->AddSQL("INSERT INTO users (username)");
  query->AddSQL("VALUES (:username)");
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->Execute();
}

void TUserConfigurationDatabase::RemoveUser(const std::string& user) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("");
  query->AddSQL("DELETE FROM user_settings");
  AddUserSubSelect(*query, kUserSubSelect);
  query->Prepare("TUserConfigurationDatabase.RemoveUser-user_settings");
  query->GetParameter("username").SetAsString(user);
  query->Execute("TUserConfigurationDatabase.RemoveUser-user_settings");
  DeleteAllUser2FADevices(user);
  query->ClearSQL();
  query->AddSQL("DELETE FROM users");
  query->AddSQL("WHERE LOWER(username) = LOWER(:username)");
  query->Prepare("TUserConfigurationDatabase.RemoveUser-users");
  query->GetParameter("username").SetAsString(user);
  query->Execute("TUserConfigurationDatabase.RemoveUser-users");
}

// ---- Settings -------------------------------------------------------------------------------

std::int32_t TUserConfigurationDatabase::RetrieveNameValuePairs(const std::string& user,
                                                                TStringList& list) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("RetrieveNameValuePairs");
  query->AddSQL("SELECT name, value");
  query->AddSQL("FROM user_settings");
  AddUserSubSelect(*query, kUserSubSelect);
  query->AddSQL("ORDER BY name ASC");
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->Open();
  std::int32_t count = 0;
  for (; !query->GetEOF(); query->Next(), ++count)
    list.Add(query->GetFields(0).AsTrimString() + list.NameValueSeparator() +
             query->GetFields(1).AsString());
  return count;
}

TRef<IAutomaticQuery> TUserConfigurationDatabase::OpenSetting(const std::string& user,
                                                              const std::string& name) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("SettingExists");
  query->AddSQL("SELECT value");
  query->AddSQL("FROM user_settings");
  AddUserSubSelect(*query, kUserSubSelect);
  query->AddSQL("AND LOWER(name) = LOWER(:name)");
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->GetParameter("name").SetAsString(name);
  query->Open();
  return query;
}

bool TUserConfigurationDatabase::SettingExists(const std::string& user, const std::string& name) {
  return OpenSetting(user, name)->HasResult();
}

bool TUserConfigurationDatabase::SettingExists(const std::string& user, const std::string& name,
                                               std::string& value) {
  value.clear();
  TRef<IAutomaticQuery> query = OpenSetting(user, name);
  if (!query->HasResult()) return false;
  if (query->Query().Statement().ColumnType(0) == kSQLiteNullType) return false;
  value = query->GetFields(0).AsString();
  return true;
}

void TUserConfigurationDatabase::AddSetting(const std::string& user, const std::string& name,
                                            const std::string& value) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("AddSetting");
  query->AddSQL("INSERT INTO user_settings (user_id, name, value)");
  query->AddSQL("SELECT id, :name, :value");
  query->AddSQL("FROM users");
  query->AddSQL("WHERE LOWER(username) = LOWER(:username)");
  query->Prepare();
  query->GetParameter("name").SetAsString(name);
  query->GetParameter("value").SetSensitive(IsMultiFactorSettingName(name));
  query->GetParameter("value").SetAsString(value);
  query->GetParameter("username").SetAsString(user);
  query->Execute();
  if (query->RowsAffected() != 1)
    throw EUserConfigurationDatabase(
        "Failed to add setting \"%s\" with value \"%s\" for user \"%s\".",
        TArgs{name, IsMultiFactorSettingName(name) ? std::string(kMaskedSQLValue) : value, user});
}

void TUserConfigurationDatabase::UpdateSetting(const std::string& user, const std::string& name,
                                               const std::string& value) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("UpdateSetting");
  query->AddSQL("UPDATE user_settings");
  query->AddSQL("SET value = :value");
  AddUserSubSelect(*query, kUserSubSelect);
  query->AddSQL("AND LOWER(name) = LOWER(:name)");
  query->Prepare();
  query->GetParameter("value").SetSensitive(IsMultiFactorSettingName(name));
  query->GetParameter("value").SetAsString(value);
  query->GetParameter("username").SetAsString(user);
  query->GetParameter("name").SetAsString(name);
  query->Execute();
  if (query->RowsAffected() != 1)
    throw EUserConfigurationDatabase(
        "Failed to update setting \"%s\" with value \"%s\" for user \"%s\".",
        TArgs{name, IsMultiFactorSettingName(name) ? std::string(kMaskedSQLValue) : value, user});
}

bool TUserConfigurationDatabase::DeleteSetting(const std::string& user, const std::string& name) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("DeleteSetting");
  query->AddSQL("DELETE FROM user_settings");
  AddUserSubSelect(*query, kUserSubSelect);
  query->AddSQL("AND LOWER(name) = LOWER(:name)");
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->GetParameter("name").SetAsString(name);
  query->Execute();
  return query->RowsAffected() > 0;
}

int TUserConfigurationDatabase::EncipherClearAuthenticationKeys() {
  struct TClearKey {
    std::int64_t Id;
    std::string User, Name, Value;
  };
  std::vector<TClearKey> found;
  {
    TRef<IAutomaticQuery> query = NewAutomaticQuery("EncipherClearAuthenticationKeys");
    query->AddSQL("SELECT s.id, u.username, s.name, s.value");
    query->AddSQL("FROM user_settings s INNER JOIN users u ON u.id = s.user_id");
    query->AddSQL("WHERE s.value IS NOT NULL AND s.value <> ''");
    query->Open();
    for (; !query->GetEOF(); query->Next()) {
      const std::string name = query->GetFields(2).AsString();
      const std::string value = query->GetFields(3).AsString();
      if (EndsWithText(name, kAuthenticationKeyName) && !IsEncipheredSecret(value))
        found.push_back({query->GetFields(0).AsInt64(), query->GetFields(1).AsString(), name, value});
    }
  }
  for (const TClearKey& key : found)
    Update(kUserSettingsTable, key.Id, "value",
           EncipherSecret(Key(TMachineKeyUse::Write), key.Value,
                          SettingAssociatedData(key.User, key.Name)));
  return static_cast<int>(found.size());
}

int TUserConfigurationDatabase::EncipherClearDeviceCodes() {
  struct TClearCode {
    std::int64_t Id;
    std::string User, Column, Code;
  };
  std::vector<TClearCode> found;
  {
    TRef<IAutomaticQuery> query = NewAutomaticQuery("EncipherClearDeviceCodes");
    query->AddSQL("SELECT d.id, u.username, d.code, d.candidatecode");
    query->AddSQL("FROM user_2fa_devices_v2 d INNER JOIN users u ON u.id = d.user_id");
    query->Open();
    for (; !query->GetEOF(); query->Next()) {
      const std::int64_t id = query->GetFields(0).AsInt64();
      const std::string user = query->GetFields(1).AsString();
      for (const auto& [field, column] : {std::pair{2, "code"}, std::pair{3, "candidatecode"}}) {
        if (query->GetFields(field).IsNull()) continue;
        const std::string code = query->GetFields(field).AsString();
        if (!code.empty() && !IsEncipheredSecret(code)) found.push_back({id, user, column, code});
      }
    }
  }
  for (const TClearCode& code : found)
    SetDeviceCode("EncipherClearDeviceCodes", code.User, code.Id,
                  "SET " + code.Column + " = :" + code.Column, code.Column, code.Code);
  return static_cast<int>(found.size());
}

// ---- Trusted devices ------------------------------------------------------------------------

std::string TUserConfigurationDatabase::EncipherCode(const std::string& user,
                                                     std::int64_t identifier,
                                                     const std::string& code) {
  return EncipherSecret(Key(TMachineKeyUse::Write), code,
                        UpperCase(user) + "\n" + IntToStr(identifier));
}

bool TUserConfigurationDatabase::DecipherCode(const std::string& user, std::int64_t identifier,
                                              const std::string& stored, std::string& plain) {
  if (!IsEncipheredSecret(stored)) {
    plain = stored;
    return true;
  }
  return TryDecipherSecret(Key(TMachineKeyUse::Read), stored,
                           UpperCase(user) + "\n" + IntToStr(identifier), plain);
}

bool TUserConfigurationDatabase::User2FATrustedDeviceExists(IData& input, IData& output) {
  const std::string device = input.GetProperty("device");
  const std::string operatingSystem = input.GetProperty("operatingSystem");
  const std::string browser = input.GetProperty("browser");
  TRef<IAutomaticQuery> query = NewAutomaticQuery("User2FATrustedDeviceExists");
  query->AddSQL("SELECT id");
  query->AddSQL("FROM user_2fa_devices_v2 d");
  query->AddSQL("WHERE LOWER(d.device) = LOWER(:device)");
  query->AddSQL("AND LOWER(d.operatingSystem) = LOWER(:operatingSystem)");
  query->AddSQL("AND LOWER(d.browser) = LOWER(:browser)");
  query->Prepare();
  query->GetParameter("device").SetAsString(device);
  query->GetParameter("operatingSystem").SetAsString(operatingSystem);
  query->GetParameter("browser").SetAsString(browser);
  query->Open();
  if (!query->HasResult()) return false;
  output.SetPropertyInteger("identifier", query->GetFields(0).AsInt64());
  return true;
}

bool TUserConfigurationDatabase::User2FADeviceExists(const std::string& user,
                                                     std::int64_t identifier, IData* output) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("User2FADeviceExists");
  query->AddSQL("SELECT d.id, d.addedDateTime, d.name, d.userAgent");
  query->AddSQL("FROM user_2fa_devices_v2 d");
  query->AddSQL("WHERE d.user_id = (");
  AddDeviceUserSubSelect(*query);
  query->AddSQL("AND d.id = :deviceIdentifier");
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->GetParameter("deviceIdentifier").SetAsInt64(identifier);
  query->Open();
  if (!query->HasResult()) return false;
  if (output) {
    output->Clear();
    output->SetPropertyInteger("identifier", query->GetFields(0).AsInt64());
    const bool noDate = query->GetFields(1).IsNull() || query->GetFields(1).AsTrimString().empty();
    output->SetPropertyDateTime("addedDateTime", noDate ? 0 : query->GetFields(1).AsDateTime());
    output->SetProperty("name", query->GetFields(2).AsString());
    output->SetProperty("userAgent", query->GetFields(3).AsString());
  }
  return true;
}

void TUserConfigurationDatabase::UpdateUser2FADeviceName(const std::string& user,
                                                         std::int64_t identifier,
                                                         const std::string& name) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("UpdateUser2FADeviceName");
  query->AddSQL("UPDATE user_2fa_devices_v2");
  query->AddSQL("SET name = :name");
  query->AddSQL("WHERE id = :identifier");
  query->AddSQL("AND user_id = (");
  AddDeviceUserSubSelect(*query);
  query->Prepare();
  query->GetParameter("name").SetAsString(name);
  query->GetParameter("identifier").SetAsInt64(identifier);
  query->GetParameter("username").SetAsString(user);
  query->Execute();
  if (query->RowsAffected() != 1)
    throw EUserConfigurationDatabase(
        "Failed to update user MFA device with identifier \"%d\" with name \"%s\".",
        TArgs{identifier, name});
}

std::int32_t TUserConfigurationDatabase::RetrieveUser2FADevices(const std::string& user,
                                                                IDataList& list) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("RetrieveUser2FADevices");
  query->AddSQL(kDeviceColumns);
  query->AddSQL("FROM user_2fa_devices_v2 d");
  query->AddSQL("WHERE d.user_id = (");
  AddDeviceUserSubSelect(*query);
  query->AddSQL("ORDER BY d.id ASC");
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->Open();
  std::int32_t count = 0;
  for (; !query->GetEOF(); query->Next(), ++count) {
    std::string code;
    if (!DecipherCode(user, query->GetFields(0).AsInt64(), query->GetFields(4).AsString(), code))
      code.clear();
    FillDevice(*query, *list.GetItem(count), code);
  }
  return count;
}

std::int64_t TUserConfigurationDatabase::FindDeviceByCode(const std::string& user,
                                                          const std::string& code,
                                                          TTrustedDeviceCodeQueryMode mode) {
  // No code is no credential: it must not find a device whose code is empty too.
  if (code.empty()) return -1;
  TRef<IAutomaticQuery> query = NewAutomaticQuery("FindDeviceByCode");
  query->AddSQL("SELECT d.id, d.code, d.candidatecode");
  query->AddSQL("FROM user_2fa_devices_v2 d");
  query->AddSQL("WHERE d.user_id = (");
  AddDeviceUserSubSelect(*query);
  query->AddSQL("ORDER BY d.id ASC");
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->Open();
  for (; !query->GetEOF(); query->Next()) {
    const std::int64_t id = query->GetFields(0).AsInt64();
    std::string plain;
    if (mode != dqmCandidateCode && DecipherCode(user, id, query->GetFields(1).AsString(), plain) &&
        plain == code)
      return id;
    if (mode != dqmCode && !query->GetFields(2).IsNull() &&
        DecipherCode(user, id, query->GetFields(2).AsString(), plain) && plain == code)
      return id;
  }
  return -1;
}

bool TUserConfigurationDatabase::RetrieveUser2FADevice(const std::string& user,
                                                       const std::string& code, IData& output,
                                                       TTrustedDeviceCodeQueryMode mode) {
  if (mode != dqmCode && mode != dqmCandidateCode && mode != dqmBothCodeAndCandidateCode)
    throw Exception("Unsupported Device Query Mode");
  const std::int64_t id = FindDeviceByCode(user, code, mode);
  if (id < 0) return false;
  TRef<IAutomaticQuery> query = NewAutomaticQuery("RetrieveUser2FADevice");
  query->AddSQL(std::string(kDeviceColumns) + ", d.candidatecode");
  query->AddSQL("FROM user_2fa_devices_v2 d");
  query->AddSQL("WHERE d.id = :identifier");
  query->AddSQL("AND d.user_id = (");
  AddDeviceUserSubSelect(*query);
  query->Prepare();
  query->GetParameter("identifier").SetAsInt64(id);
  query->GetParameter("username").SetAsString(user);
  query->Open();
  if (!query->HasResult()) return false;
  std::string plain;
  if (!DecipherCode(user, id, query->GetFields(4).AsString(), plain)) plain.clear();
  FillDevice(*query, output, plain);
  if (!query->GetFields(10).IsNull() &&
      DecipherCode(user, id, query->GetFields(10).AsString(), plain))
    output.SetProperty("candidateCode", plain);
  return true;
}

std::int64_t TUserConfigurationDatabase::AddUser2FATrustedDevice(IData& device,
                                                                 const std::string& user) {
  const std::string deviceText = device.GetProperty("device");
  const std::string operatingSystem = device.GetProperty("operatingSystem");
  const std::string browser = device.GetProperty("browser");
  const std::string code = device.GetProperty("code");
  const TDateTime expiry = device.GetPropertyDateTime("expiry");
  const TDateTime added = device.GetPropertyDateTime("addedDateTime");
  const std::string name = device.GetProperty("name");
  const std::string userAgent = device.GetProperty("userAgent");
  TRef<IAutomaticQuery> query = NewAutomaticQuery("AddUser2FATrustedDevice");
  query->AddSQL(
      "INSERT INTO user_2fa_devices_v2 (user_id, device, operatingSystem, browser, code, expiry, "
      "addedDateTime, name, userAgent)");
  query->AddSQL(
      "SELECT id, :device, :operatingSystem, :browser, :code, :expiry, :addedDateTime, :name, "
      ":userAgent");
  query->AddSQL("FROM users");
  query->AddSQL("WHERE LOWER(username) = LOWER(:username)");
  query->Prepare();
  query->GetParameter("device").SetAsString(deviceText);
  query->GetParameter("operatingSystem").SetAsString(operatingSystem);
  query->GetParameter("browser").SetAsString(browser);
  // The code is bound to the row's identifier, known only after the insert.
  SetCodeParam(*query, "code", "");
  query->GetParameter("expiry").SetAsDateTime(expiry);
  query->GetParameter("addedDateTime").SetAsDateTime(added);
  query->GetParameter("name").SetAsString(name);
  query->GetParameter("userAgent").SetAsString(userAgent);
  query->GetParameter("username").SetAsString(user);
  query->Execute();
  if (query->RowsAffected() != 1)
    throw EUserConfigurationDatabase("Failed to add user MFA trusted device.");
  const std::int64_t id = query->LastInsertRowID();
  TRef<IAutomaticQuery> update = NewAutomaticQuery("AddUser2FATrustedDevice");
  update->AddSQL("UPDATE user_2fa_devices_v2");
  update->AddSQL("SET code = :code");
  update->AddSQL("WHERE id = :identifier");
  update->Prepare();
  SetCodeParam(*update, "code", EncipherCode(user, id, code));
  update->GetParameter("identifier").SetAsInt64(id);
  update->Execute();
  if (update->RowsAffected() != 1)
    throw EUserConfigurationDatabase("Failed to add user MFA trusted device.");
  return id;
}

std::int64_t TUserConfigurationDatabase::DeleteUser2FADevices(const std::string& user,
                                                              IData& identifiers) {
  const TStringList& items = identifiers.GetPropertyList();
  if (items.Count() == 0) return 0;
  std::string list;
  for (int i = 0; i < items.Count(); ++i)
    list += (i == 0 ? ":i" : ", :i") + std::to_string(i + 1);
  TRef<IAutomaticQuery> query = NewAutomaticQuery("DeleteUser2FADevices");
  query->AddSQL("DELETE FROM user_2fa_devices_v2");
  query->AddSQL("WHERE id IN (" + list + ")");
  query->AddSQL("AND user_id = (");
  AddDeviceUserSubSelect(*query);
  query->Prepare();
  for (int i = 0; i < items.Count(); ++i) {
    TebParam& param = query->GetParameter("i" + std::to_string(i + 1));
    std::int64_t id = 0;
    if (TryStrToInt64(Trim(items[i]), id))
      param.SetAsInt64(id);
    else
      param.SetAsString(items[i]);
  }
  query->GetParameter("username").SetAsString(user);
  query->Execute();
  return query->RowsAffected();
}

std::int64_t TUserConfigurationDatabase::DeleteAllUser2FADevices(const std::string& user) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("DeleteAllUser2FADevices");
  query->AddSQL("DELETE FROM user_2fa_devices_v2");
  AddUserSubSelect(*query, kUserSubSelect);
  query->Prepare();
  query->GetParameter("username").SetAsString(user);
  query->Execute();
  return query->RowsAffected();
}

void TUserConfigurationDatabase::PurgeAgedExpiredTrustedDevices(TDateTime before) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("PurgeAgedExpiredTrustedDevices");
  query->AddSQL("DELETE FROM user_2fa_devices_v2");
  query->AddSQL("WHERE EXPIRY < :expiry");
  query->Prepare();
  query->GetParameter("expiry").SetAsDateTime(before);
  query->Execute();
}

void TUserConfigurationDatabase::UpdateTrustedDeviceExpiry(const std::string& user,
                                                           std::int64_t identifier,
                                                           TDateTime expiry) {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("UpdateTrustedDeviceExpiry");
  query->AddSQL("UPDATE user_2fa_devices_v2");
  query->AddSQL("SET EXPIRY = :expiry");
  query->AddSQL("WHERE id = (");
  query->AddSQL("SELECT d.id");
  query->AddSQL("FROM user_2fa_devices_v2 d");
  query->AddSQL("WHERE d.id = :identifier");
  query->AddSQL("AND d.user_id = (");
  AddDeviceUserSubSelect(*query);
  query->AddSQL(")");
  query->Prepare();
  query->GetParameter("expiry").SetAsDateTime(expiry);
  query->GetParameter("identifier").SetAsInt64(identifier);
  query->GetParameter("username").SetAsString(user);
  query->Execute();
  if (query->RowsAffected() != 1)
    throw EUserConfigurationDatabase("Failed to update user MFA device expiry.");
}

std::int64_t TUserConfigurationDatabase::SetDeviceCode(const std::string& operation,
                                                       const std::string& user, std::int64_t id,
                                                       const std::string& assignment,
                                                       const std::string& parameter,
                                                       const std::string& code) {
  if (id < 0) return 0;
  TRef<IAutomaticQuery> query = NewAutomaticQuery(operation);
  query->AddSQL("UPDATE user_2fa_devices_v2");
  query->AddSQL(assignment);
  query->AddSQL("WHERE id = :identifier");
  query->Prepare();
  SetCodeParam(*query, parameter, EncipherCode(user, id, code));
  query->GetParameter("identifier").SetAsInt64(id);
  query->Execute();
  return query->RowsAffected();
}

void TUserConfigurationDatabase::UpdateUser2FADeviceCandidateCode(
    const std::string& user, const std::string& code, const std::string& candidateCode) {
  const std::int64_t id = FindDeviceByCode(user, code, dqmBothCodeAndCandidateCode);
  if (SetDeviceCode("UpdateUser2FADeviceCandidateCode", user, id,
                    "SET candidatecode = :candidatecode", "candidatecode", candidateCode) != 1)
    throw EUserConfigurationDatabase("Failed to update user MFA device candidate code.");
}

void TUserConfigurationDatabase::UpdateUser2FADevicePromoteCandidateCode(
    const std::string& user, const std::string& candidateCode) {
  const std::int64_t id = FindDeviceByCode(user, candidateCode, dqmCandidateCode);
  if (SetDeviceCode("UpdateUser2FADevicePromoteCandidateCode", user, id,
                    "SET code = :code, candidatecode = NULL", "code", candidateCode) != 1)
    throw EUserConfigurationDatabase("Failed to promote user MFA device candidate code.");
}

}  // namespace halyard
