// The user configuration tables in the installation's settings file: users, per-user name/value
// settings and the trusted devices of multi-factor authentication. Every operation is one or a
// few statements on the object's own connection; the caller's bracket holds the transaction.
//
// Device codes and candidate codes are bearer credentials: they are stored enciphered with the
// installation's machine key, bound to the user and the device, and compared after deciphering.
// Codes stored in the clear by older versions are still read.
#pragma once

#include <cstdint>
#include <string>

#include "hl7db/ConvertibleDatabase.h"
#include "hl7db/UserConfigurationIntf.h"
#include "platform/MachineSecretKey.h"
#include "util/ebSecretCipher.h"

namespace halyard {

class IData;
class IDataList;

inline constexpr const char* kUsersTable = "users";
inline constexpr const char* kUserSettingsTable = "user_settings";
inline constexpr const char* kUserDevicesTable = "user_2fa_devices_v2";

// The machine key file of a settings database: beside it, with the extension ".key" (a scratch
// copy being imported uses the key of the database it becomes).
std::string UserConfigurationKeyFile(const std::string& databaseFile);
// The machine key of that file, made for a write when missing (see TryMachineSecretKey);
// EUserConfigurationDatabase "No machine key for secret settings: %s" when it cannot be had.
TSecretCipherKey UserConfigurationKey(const std::string& databaseFile, TMachineKeyUse use);
// Whether the user configuration tables of a settings database hold an enciphered value (a
// setting, a device code or a candidate code); false for a file or tables that do not exist.
bool UserConfigurationHoldsEncipheredValues(const std::string& databaseFile);
// The probe of TryMachineSecretKey for the user configuration: whether the settings database
// of the key file (SettingsFileOfKey) holds enciphered values.
bool UserConfigurationKeyInUse(const std::string& keyFile);
// The start-up pass over a settings database: enciphers the one-time-code keys, device codes and
// candidate codes that an older version or an import left in the clear, in one transaction, with
// freed pages overwritten so no copy of the file holds the clear texts. Returns how many values
// it rewrote; 0 without doing anything when the file or its user tables do not exist.
// EUserConfigurationDatabase when no machine key can be had (nothing is changed then).
int EncipherClearUserConfigurationSecrets(const std::string& databaseFile);
// Whether a setting name holds multi-factor data (ends with one of its base names): its value is
// masked in statement logs.
bool IsMultiFactorSettingName(const std::string& name);
// The associated data of an enciphered setting value.
std::string SettingAssociatedData(const std::string& user, const std::string& name);

class TUserConfigurationDatabase : public TConvertibleDatabase {
 public:
  // Without `logStatements` no statement goes through the framework's log.
  explicit TUserConfigurationDatabase(const std::string& fileName, bool logStatements = true);

  std::int32_t UserList(TStringList* list);
  bool UserExists(const std::string& user);
  void AddUser(const std::string& user);
  void RemoveUser(const std::string& user);

  std::int32_t RetrieveNameValuePairs(const std::string& user, TStringList& list);
  bool SettingExists(const std::string& user, const std::string& name);
  bool SettingExists(const std::string& user, const std::string& name, std::string& value);
  void AddSetting(const std::string& user, const std::string& name, const std::string& value);
  void UpdateSetting(const std::string& user, const std::string& name, const std::string& value);
  bool DeleteSetting(const std::string& user, const std::string& name);

  // Matches device, operating system and browser over every user's devices; the output gets
  // the device's "identifier" (never its code).
  bool User2FATrustedDeviceExists(IData& input, IData& output);
  bool User2FADeviceExists(const std::string& user, std::int64_t identifier, IData* output);
  // Renames the device only when it is one of `user`'s.
  void UpdateUser2FADeviceName(const std::string& user, std::int64_t identifier,
                               const std::string& name);
  std::int32_t RetrieveUser2FADevices(const std::string& user, IDataList& list);
  bool RetrieveUser2FADevice(const std::string& user, const std::string& code, IData& output,
                             TTrustedDeviceCodeQueryMode mode);
  std::int64_t AddUser2FATrustedDevice(IData& device, const std::string& user);
  std::int64_t DeleteUser2FADevices(const std::string& user, IData& identifiers);
  std::int64_t DeleteAllUser2FADevices(const std::string& user);
  void PurgeAgedExpiredTrustedDevices(TDateTime before);
  void UpdateTrustedDeviceExpiry(const std::string& user, std::int64_t identifier,
                                 TDateTime expiry);
  void UpdateUser2FADeviceCandidateCode(const std::string& user, const std::string& code,
                                        const std::string& candidateCode);
  void UpdateUser2FADevicePromoteCandidateCode(const std::string& user,
                                               const std::string& candidateCode);

  // Enciphers the one-time-code keys of user_settings that are stored in the clear; the number
  // rewritten.
  int EncipherClearAuthenticationKeys();
  // Enciphers the device codes and candidate codes stored in the clear; the number rewritten.
  // Empty codes stay empty: they are no credential and match nothing.
  int EncipherClearDeviceCodes();


 protected:
  void DefineTables(IConvertibleDatabaseTableList& tables) override;
  void UpgradeActions(TSQLiteDatabase& database) override;
  bool IsSensitiveValue(const std::string& table, const std::string& column) override;

 private:
  const TSecretCipherKey& Key(TMachineKeyUse use);
  std::string EncipherCode(const std::string& user, std::int64_t identifier,
                           const std::string& code);
  // The plain code, or false when a stored enciphered code does not decipher.
  bool DecipherCode(const std::string& user, std::int64_t identifier, const std::string& stored,
                    std::string& plain);
  // The first device of the user (by id) whose code or candidate code (as `mode` says) is
  // `code`; -1 when none.
  // Sets a code column of device `id` (nothing for -1) to `code` enciphered; the rows changed.
  std::int64_t SetDeviceCode(const std::string& operation, const std::string& user,
                             std::int64_t id, const std::string& assignment,
                             const std::string& parameter, const std::string& code);
  // The open query of a setting's value.
  TRef<IAutomaticQuery> OpenSetting(const std::string& user, const std::string& name);
  std::int64_t FindDeviceByCode(const std::string& user, const std::string& code,
                                TTrustedDeviceCodeQueryMode mode);

  bool FHaveKey = false;
  TSecretCipherKey FKey{};
};

}  // namespace halyard
