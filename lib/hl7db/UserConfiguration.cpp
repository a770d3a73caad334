/*
 * Serves per-user settings and two-factor data from one database file through a pool of database
 * objects. Work on the database runs in a bracket: it takes a pool item, starts a transaction,
 * runs one operation, commits and gives the item back, or rolls back if an exception passes
 * through. Single settings are looked up in a value cache first. The two-factor class keeps its
 * per-method values as named settings, through the same settings object as other callers, and its
 * devices through database calls of their own. TUserConfiguration builds these parts around one
 * pool and hands them out.
 */
#include "hl7db/UserConfiguration.h"

#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "core/ebStorageIntf.h"
#include "hl7db/ConvertibleDatabaseData.h"
#include "platform/UData.h"
#include "store/SettingsValueCache.h"
#include "util/ebString.h"
#include "util/ebTimeZone.h"

namespace halyard {

namespace {

// Start of the pool's write lock name; the constructor of TUserConfigurationDatabasePool appends
// the file name to it.
constexpr const char* kWriteLockPrefix = "QD_MUTEX_";
constexpr const char* kExemptName = "exemptFrom2faRequirement";

// Runs `operation` on the bracket's database and commits when it returns.
template <class F>
auto InBracket(TUserConfigurationDatabasePool& pool, F&& operation) {
  // If the operation or the commit throws, the destructor of the bracket still returns the pool
  // item. The operation should use only the database it is given: calling another method of these
  // classes from inside it would take a second pool item and start a second transaction while the
  // first is still open.
  TAutoReadDatabase bracket(pool);
  // A void result cannot be kept in a variable, so the two cases need separate code. In the other
  // branch the result is held until the commit has succeeded, so a caller never receives a value
  // from a transaction that failed to commit.
  if constexpr (std::is_void_v<decltype(operation(bracket.Database()))>) {
    operation(bracket.Database());
    bracket.Commit();
  } else {
    auto result = operation(bracket.Database());
    bracket.Commit();
    return result;
  }
}

// mfa_totp has no prefix, so its settings carry the plain base name. For "totpAuthenticationKey"
// the three methods give "totpAuthenticationKey", "email_hotptotpAuthenticationKey" and
// "sms_hotptotpAuthenticationKey". These are the names stored in the file, so changing a prefix
// would cut users off from their existing values.
std::string MethodPrefix(TUserMfaType method) {
  switch (method) {
    case mfa_email_hotp: return "email_hotp";
    case mfa_sms_hotp: return "sms_hotp";
    case mfa_totp: break;
  }
  return "";
}

std::string MethodName(TUserMfaType method, const char* baseName) {
  return MethodPrefix(method) + baseName;
}

// Shares ownership of the pool, so an object handed out to a caller keeps working after the
// TUserConfiguration it came from has been released.
class TUserConfigurationBase : public TebInterfacedObject, public virtual IUserConfigurationBase {
 public:
  explicit TUserConfigurationBase(TRef<TUserConfigurationDatabasePool> pool)
      : FPool(std::move(pool)) {}
  TUserConfigurationDatabasePool& Pool() { return *FPool; }

 private:
  TRef<TUserConfigurationDatabasePool> FPool;
};

class TUserConfigurationManager : public TUserConfigurationBase,
                                  public virtual IUserConfigurationManager {
 public:
  using TUserConfigurationBase::TUserConfigurationBase;
  std::int32_t UserList(TStringList& list) override {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) { return db.UserList(&list); });
  }
  bool UserExists(const std::string& user) override {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) { return db.UserExists(user); });
  }
  // The check and the insert share one transaction, so no other writer can add the same user
  // between them. Returns false and writes nothing when the user already exists.
  bool AddUser(const std::string& user) override {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      if (db.UserExists(user)) return false;
      db.AddUser(user);
      return true;
    });
  }
  void RemoveUser(const std::string& user) override {
    InBracket(Pool(), [&](TUserConfigurationDatabase& db) { db.RemoveUser(user); });
  }
};

// Settings read once are answered from memory until the file is next committed to, by this
// process or another (the value cache of the pooled settings files, keyed by user and name with
// ASCII case ignored as the queries' LOWER() comparisons do).
class TUserConfigurationSettings : public TUserConfigurationBase,
                                   public virtual IUserConfigurationSettings {
 public:
  // The pool is copied into the base rather than moved, because the cache's initializer still
  // reads the parameter afterwards.
  explicit TUserConfigurationSettings(TRef<TUserConfigurationDatabasePool> pool)
      : TUserConfigurationBase(pool), FCache(pool->FileName()) {}

  // The overloads are chosen by the type of the default, so a text default must be a std::string.
  // A bare string literal would convert to bool in preference to std::string and select the
  // overload below; the same holds for Write.
  std::string Read(const std::string& user, const std::string& name,
                   const std::string& defaultValue) override {
    std::string value;
    return Stored(user, name, value) ? value : defaultValue;
  }
  // A missing setting and one whose text does not parse both give the default. The final return
  // uses defaultValue and not value, so nothing a failed conversion may have left behind gets out.
  // The other typed reads follow the same pattern, but only this one trims the text first.
  bool Read(const std::string& user, const std::string& name, bool defaultValue) override {
    std::string text;
    bool value = defaultValue;
    if (Stored(user, name, text) && TryStrToBool(Trim(text), value)) return value;
    return defaultValue;
  }
  std::int64_t Read(const std::string& user, const std::string& name,
                    std::int64_t defaultValue) override {
    std::string text;
    std::int64_t value = defaultValue;
    if (Stored(user, name, text) && TryStrToInt64(text, value)) return value;
    return defaultValue;
  }
  double Read(const std::string& user, const std::string& name, double defaultValue) override {
    std::string text;
    double value = defaultValue;
    if (Stored(user, name, text) && TryStrToFloat(text, value)) return value;
    return defaultValue;
  }
  TDateTime ReadDate(const std::string& user, const std::string& name,
                     TDateTime defaultValue) override {
    return ReadTyped(user, name, defaultValue, DataTextToDate);
  }
  TDateTime ReadDateTime(const std::string& user, const std::string& name,
                         TDateTime defaultValue) override {
    return ReadTyped(user, name, defaultValue, DataTextToDateTime);
  }
  TDateTime ReadTime(const std::string& user, const std::string& name,
                     TDateTime defaultValue) override {
    return ReadTyped(user, name, defaultValue, DataTextToTime);
  }

  void Write(const std::string& user, const std::string& name, const std::string& value) override {
    WriteSettingValue(user, name, value);
  }
  void Write(const std::string& user, const std::string& name, bool value) override {
    WriteSettingValue(user, name, BoolToStr(value));
  }
  void Write(const std::string& user, const std::string& name, std::int64_t value) override {
    WriteSettingValue(user, name, IntToStr(value));
  }
  void Write(const std::string& user, const std::string& name, double value) override {
    WriteSettingValue(user, name, FloatToStr(value));
  }
  void WriteDate(const std::string& user, const std::string& name, TDateTime value) override {
    WriteSettingValue(user, name, DataDateToText(value));
  }
  void WriteDateTime(const std::string& user, const std::string& name, TDateTime value) override {
    WriteSettingValue(user, name, DataDateTimeToText(value));
  }
  void WriteTime(const std::string& user, const std::string& name, TDateTime value) override {
    WriteSettingValue(user, name, DataTimeToText(value));
  }
  // Drops the cached values before the database is touched, as WriteSettingValue does; if the
  // transaction then fails, the only cost is that values are read again.
  bool Delete(const std::string& user, const std::string& name) override {
    FCache.Clear();
    return InBracket(Pool(),
                     [&](TUserConfigurationDatabase& db) { return db.DeleteSetting(user, name); });
  }
  // Goes to the database directly, without consulting or filling the cache.
  std::int32_t RetrieveNameValuePairs(const std::string& user, TStringList& list) override {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      return db.RetrieveNameValuePairs(user, list);
    });
  }

 private:
  // Returns whether the setting exists and sets value only if it does. The absence of a setting is
  // cached too, so repeated reads of an unset name are also answered from memory. Without a stamp
  // for the file, the cache is neither consulted nor filled and the call is a plain database read.
  bool Stored(const std::string& user, const std::string& name, std::string& value) {
    if (!SettingsValueCacheEnabled()) return StoredInDatabase(user, name, value);
    // Taken before the database read, so that a commit arriving during the read shows as a
    // different stamp below. Taking it afterwards could file an old value under the new stamp.
    const std::optional<std::uint32_t> stamp = FCache.Stamp();
    TSettingsValueCache::TEntry entry;
    if (stamp && FCache.Find(*stamp, user, name, false, entry)) {
      if (entry.Present) value = std::move(*entry.Text);
      return entry.Present;
    }
    entry.Present = StoredInDatabase(user, name, value);
    if (entry.Present) entry.Text = value;
    // Kept only when no commit came between the stamp and the read.
    if (stamp && FCache.Stamp() == stamp) FCache.Keep(*stamp, user, name, entry);
    return entry.Present;
  }
  bool StoredInDatabase(const std::string& user, const std::string& name, std::string& value) {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      return db.SettingExists(user, name, value);
    });
  }
  // Shared by the three date and time reads, which differ only in the converter. The converter
  // must match the one used for writing: DataTextToDate reads what DataDateToText wrote, and
  // likewise for the other two pairs.
  TDateTime ReadTyped(const std::string& user, const std::string& name, TDateTime defaultValue,
                      bool (*convert)(const std::string&, TDateTime&)) {
    std::string text;
    TDateTime value = defaultValue;
    if (Stored(user, name, text) && convert(text, value)) return value;
    return defaultValue;
  }
  // Every Write overload ends here once its value has become text. The user is created on the
  // first write, and the choice between update and insert is made in the same transaction as the
  // write itself, so two writers cannot both find the setting missing and both insert it.
  void WriteSettingValue(const std::string& user, const std::string& name,
                         const std::string& value) {
    FCache.Clear();
    InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      if (!db.UserExists(user)) db.AddUser(user);
      if (db.SettingExists(user, name))
        db.UpdateSetting(user, name, value);
      else
        db.AddSetting(user, name, value);
    });
  }

  TSettingsValueCache FCache;
};

// Adds the settings object to the pool, so that derived classes read and write settings through
// the same cache as other callers and not through a second one.
class TUserConfigurationCore : public TUserConfigurationBase {
 public:
  TUserConfigurationCore(TRef<TUserConfigurationDatabasePool> pool,
                         TRef<IUserConfigurationSettings> settings)
      : TUserConfigurationBase(std::move(pool)), FSettings(std::move(settings)) {}
  IUserConfigurationSettings& Settings() { return *FSettings; }
  TRef<IUserConfigurationSettings> SettingsRef() { return FSettings; }

 private:
  TRef<IUserConfigurationSettings> FSettings;
};

// Per-method values are settings named by MethodName, while trusted devices are reached through
// the database's own device calls. A value left unset reads as an empty string, false or date 0,
// according to its type.
class TUserConfigurationDataUser2FA : public TUserConfigurationCore,
                                      public virtual IUserConfigurationDataUser2FA {
 public:
  using TUserConfigurationCore::TUserConfigurationCore;

  std::string GetTOTPAuthenticationState(const std::string& user, TUserMfaType method) override {
    return Settings().Read(user, MethodName(method, "totpAuthenticationState"), std::string());
  }
  void SetTOTPAuthenticationState(const std::string& user, TUserMfaType method,
                                  const std::string& value) override {
    Settings().Write(user, MethodName(method, "totpAuthenticationState"), value);
  }
  // Returns the key in clear. The user and the setting name are given as associated data and must
  // match those used when the key was enciphered, so enciphered text copied to another user or
  // another method does not decipher. That failure raises an exception instead of returning an
  // empty key, which a caller would take for no key at all.
  std::string GetTOTPAuthenticationKey(const std::string& user, TUserMfaType method) override {
    const std::string name = MethodName(method, "totpAuthenticationKey");
    const std::string stored = Settings().Read(user, name, std::string());
    // A key without the marker was written by an import or an older version.
    if (!IsEncipheredSecret(stored)) return stored;
    std::string plain;
    if (!TryDecipherSecret(UserConfigurationKey(Pool().FileName(), TMachineKeyUse::Read), stored,
                           SettingAssociatedData(user, name), plain))
      throw EUserConfigurationDatabase("Cannot decipher setting \"%s\" of user \"%s\"",
                                       TArgs{name, user});
    return plain;
  }
  // Enciphers the key before it reaches the settings, so the file and the value cache hold only
  // the enciphered text. An empty value removes the setting, which is what
  // ClearTOTPAuthenticationKey relies on.
  void SetTOTPAuthenticationKey(const std::string& user, TUserMfaType method,
                                const std::string& value) override {
    const std::string name = MethodName(method, "totpAuthenticationKey");
    if (value.empty()) {
      Settings().Delete(user, name);
      return;
    }
    Settings().Write(user, name,
                     EncipherSecret(UserConfigurationKey(Pool().FileName(), TMachineKeyUse::Write),
                                    value, SettingAssociatedData(user, name)));
  }
  bool DeviceExists(const std::string& user, std::int64_t identifier,
                    const TRef<IData>& output) override {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      return db.User2FADeviceExists(user, identifier, output.get());
    });
  }
  void UpdateName(const std::string& user, std::int64_t identifier,
                  const std::string& name) override {
    InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      db.UpdateUser2FADeviceName(user, identifier, name);
    });
  }
  // The caller's output is replaced by a new object before the lookup, so it is set even when no
  // device is found, and anything it referred to before is let go.
  bool TrustedDeviceExists(IData& input, TRef<IData>& output) override {
    output = NewData();
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      return db.User2FATrustedDeviceExists(input, *output);
    });
  }
  bool RetrieveDevices(const std::string& user, IDataList& list) override {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      return db.RetrieveUser2FADevices(user, list) > 0;
    });
  }
  bool RetrieveDevice(const std::string& user, const std::string& code, IData& output,
                      TTrustedDeviceCodeQueryMode mode) override {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      return db.RetrieveUser2FADevice(user, code, output, mode);
    });
  }
  std::int64_t AddTrustedDevice(IData& device, const std::string& user) override {
    return InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      return db.AddUser2FATrustedDevice(device, user);
    });
  }
  // Wraps the single identifier in a list, so one device and several are deleted by the same code.
  void DeleteDevice(const std::string& user, std::int64_t identifier) override {
    TRef<IData> identifiers = NewData();
    identifiers->Add(identifier);
    DeleteDevices(user, *identifiers);
  }
  void DeleteDevices(const std::string& user, IData& identifiers) override {
    InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      db.DeleteUser2FADevices(user, identifiers);
    });
  }
  void DeleteAllDevices(const std::string& user) override {
    InBracket(Pool(), [&](TUserConfigurationDatabase& db) { db.DeleteAllUser2FADevices(user); });
  }
  void ClearTOTPAuthenticationKey(const std::string& user, TUserMfaType method) override {
    SetTOTPAuthenticationKey(user, method, std::string());
  }
  bool GetExemptFrom2FARequirement(const std::string& user) override {
    return Settings().Read(user, kExemptName, false);
  }
  // Returns 0 when no preference was ever recorded for the method. Otherwise it is the UTC time
  // written by MfaSetPreference, not converted to local time.
  TDateTime GetMFAPreference(const std::string& user, TUserMfaType method) override {
    return Settings().ReadDateTime(user, MethodName(method, "mfaPreferencedDate"), 0);
  }
  std::string GetTOTPAuthenticationContact(const std::string& user, TUserMfaType method) override {
    return Settings().Read(user, MethodName(method, "totpAuthenticationContact"), std::string());
  }
  TDateTime GetTOTPAuthenticationDisabledDate(const std::string& user,
                                              TUserMfaType method) override {
    return Settings().ReadDateTime(user, MethodName(method, "totpAuthenticationDisabledDateUTC"),
                                   0);
  }
  TDateTime GetTOTPAuthenticationEnabledDate(const std::string& user,
                                             TUserMfaType method) override {
    return Settings().ReadDateTime(user, MethodName(method, "totpAuthenticationEnabledDateUTC"),
                                   0);
  }
  TDateTime GetTOTPAuthenticationLastSuccessDate(const std::string& user,
                                                 TUserMfaType method) override {
    return Settings().ReadDateTime(
        user, MethodName(method, "totpAuthenticationLastSuccessDateUTC"), 0);
  }
  void PurgeAgedExpiredTrustedDevices(TDateTime before) override {
    InBracket(Pool(),
              [&](TUserConfigurationDatabase& db) { db.PurgeAgedExpiredTrustedDevices(before); });
  }
  // False is stored as the absence of the setting, which the getter reads as its default. If the
  // getter's default changed, users without the row would change with it.
  void SetExemptFrom2FARequirement(const std::string& user, bool value) override {
    if (value)
      Settings().Write(user, kExemptName, true);
    else
      Settings().Delete(user, kExemptName);
  }
  void SetTOTPAuthenticationContact(const std::string& user, TUserMfaType method,
                                    const std::string& value) override {
    const std::string name = MethodName(method, "totpAuthenticationContact");
    if (value.empty())
      Settings().Delete(user, name);
    else
      Settings().Write(user, name, value);
  }
  void SetTOTPAuthenticationLastSuccessDate(const std::string& user, TUserMfaType method,
                                            TDateTime value) override {
    Settings().WriteDateTime(user, MethodName(method, "totpAuthenticationLastSuccessDateUTC"),
                             value);
  }
  // Records the present moment in UTC, though the setting's name does not say so as those of the
  // other dates do. Only the given method is written; the dates of the other methods stay as they
  // are.
  void MfaSetPreference(const std::string& user, TUserMfaType method) override {
    Settings().WriteDateTime(user, MethodName(method, "mfaPreferencedDate"),
                             LocalTimeToUTC(Now()));
  }
  void SetTOTPAuthenticationDisabledDate(const std::string& user, TUserMfaType method,
                                         TDateTime value) override {
    Settings().WriteDateTime(user, MethodName(method, "totpAuthenticationDisabledDateUTC"), value);
  }
  void SetTOTPAuthenticationEnabledDate(const std::string& user, TUserMfaType method,
                                        TDateTime value) override {
    Settings().WriteDateTime(user, MethodName(method, "totpAuthenticationEnabledDateUTC"), value);
  }
  void UpdateTrustedDeviceExpiry(const std::string& user, std::int64_t identifier,
                                 TDateTime expiry) override {
    InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      db.UpdateTrustedDeviceExpiry(user, identifier, expiry);
    });
  }
  void UpdateUser2FADeviceCandidateCode(const std::string& user, const std::string& code,
                                        const std::string& candidateCode) override {
    InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      db.UpdateUser2FADeviceCandidateCode(user, code, candidateCode);
    });
  }
  void UpdateUser2FADevicePromoteCandidateCode(const std::string& user,
                                               const std::string& candidateCode) override {
    InBracket(Pool(), [&](TUserConfigurationDatabase& db) {
      db.UpdateUser2FADevicePromoteCandidateCode(user, candidateCode);
    });
  }
};

class TUserConfigurationData : public TUserConfigurationCore,
                               public virtual IUserConfigurationData {
 public:
  using TUserConfigurationCore::TUserConfigurationCore;
  // Created at the first call and then shared. The lock keeps two threads that arrive together
  // from each making one. The pool reference is built from a plain reference to the pool, which
  // adds another owner to the same object.
  TRef<IUserConfigurationDataUser2FA> GetUser2FA() override {
    std::lock_guard<std::mutex> guard(FLock);
    if (!FUser2FA)
      FUser2FA = MakeRef<TUserConfigurationDataUser2FA>(TRef<TUserConfigurationDatabasePool>(&Pool()),
                                                        SettingsRef());
    return FUser2FA;
  }

 private:
  std::mutex FLock;
  TRef<IUserConfigurationDataUser2FA> FUser2FA;
};

// Gives the path of the framework's global settings file, so the user configuration lives in the
// same file as the global settings. Throws when the framework has no store.
std::string GlobalSettingsFile() {
  TRef<IebStore> store = Framework()->Store();
  if (!store) throw EUserConfigurationDatabase("No settings store for the user configuration");
  return store->Globalfilename();
}

}  // namespace

// The process's user configuration and the entry point of the registrar.
class TUserConfiguration : public TebInterfacedObject,
                           public virtual IUserConfiguration,
                           public virtual IUserConfigurationInternal {
 public:
  // Used when the registrar makes the object, with no file name at hand. The notes are logged in
  // the body, after GlobalSettingsFile has obtained the store, since obtaining it may be what runs
  // an import.
  TUserConfiguration() : TUserConfiguration(GlobalSettingsFile(), kUserConfigurationPoolWait) {
    LogPendingImportNotes();
  }
  TUserConfiguration(const std::string& fileName, std::chrono::milliseconds wait)
      : FFilename(fileName),
        FPool(MakeRef<TUserConfigurationDatabasePool>(fileName, wait)),
        FManager(MakeRef<TUserConfigurationManager>(FPool)),
        FSettings(MakeRef<TUserConfigurationSettings>(FPool)),
        FData(MakeRef<TUserConfigurationData>(FPool, FSettings)) {}

  TRef<IUserConfigurationManager> GetManager() override { return FManager; }
  TRef<IUserConfigurationSettings> GetSettings() override { return FSettings; }
  TRef<IUserConfigurationData> GetData() override { return FData; }
  std::string GetFilename() override { return FFilename; }

  // This and the following table calls each run in their own transaction and return the object
  // itself, so they can be chained; a chain as a whole is not atomic.
  TRef<IUserConfigurationInternal> DropTables() override {
    InBracket(*FPool, [](TUserConfigurationDatabase& db) { db.DropTables(); });
    return Self();
  }
  TRef<IUserConfigurationInternal> ClearTables() override {
    InBracket(*FPool, [](TUserConfigurationDatabase& db) { db.ClearTables(); });
    return Self();
  }
  TRef<IUserConfigurationInternal> RecreateTables() override {
    InBracket(*FPool, [](TUserConfigurationDatabase& db) { db.RecreateTables(); });
    return Self();
  }
  TRef<IUserConfigurationInternal> RetrieveTables(TStringList& list) override {
    InBracket(*FPool, [&](TUserConfigurationDatabase& db) { db.RetrieveTables(list); });
    return Self();
  }
  TRef<IUserConfigurationInternal> RetrieveKnownTables(TStringList& list) override {
    InBracket(*FPool, [&](TUserConfigurationDatabase& db) { db.RetrieveKnownTables(list); });
    return Self();
  }
  TRef<IUserConfigurationInternal> RetrieveAllTables(TStringList& list) override {
    InBracket(*FPool, [&](TUserConfigurationDatabase& db) { db.RetrieveAllTables(list); });
    return Self();
  }

 private:
  TRef<IUserConfigurationInternal> Self() { return TRef<IUserConfigurationInternal>(this); }

  // The order of these members matters: they are initialized as declared here, and the manager,
  // the settings and the data are built from FPool, the data also from FSettings.
  std::string FFilename;
  TRef<TUserConfigurationDatabasePool> FPool;
  TRef<IUserConfigurationManager> FManager;
  TRef<IUserConfigurationSettings> FSettings;
  TRef<IUserConfigurationData> FData;
};

// ---- Pool -----------------------------------------------------------------------------------

TUserConfigurationDatabasePooledItem::TUserConfigurationDatabasePooledItem(std::int32_t position)
    : TPooledItem(position, 0) {}

TUserConfigurationDatabasePooledItem::~TUserConfigurationDatabasePooledItem() = default;

// The lock name is built from the member FFileName because the parameter has already been moved
// from, so FFileName must be declared before FPool. Since the name comes from the file name as
// given, two different spellings of one path can yield two different locks.
TUserConfigurationDatabasePool::TUserConfigurationDatabasePool(std::string fileName,
                                                               std::chrono::milliseconds wait)
    : FFileName(std::move(fileName)),
      FPool(std::make_unique<TSemaphoreQueueWithWriteLock>(
          PooledItemClass<TUserConfigurationDatabasePooledItem>(), kUserConfigurationPoolSize,
          static_cast<std::int32_t>(wait.count()),
          kWriteLockPrefix + RemoveInvalidFileNameChars(FFileName))) {}

TUserConfigurationDatabasePool::~TUserConfigurationDatabasePool() = default;

// The database is opened at the first use of an item and then stays with it, so later callers skip
// the opening. The cast holds because the pool is constructed with this item class.
TUserConfigurationDatabasePooledItem* TUserConfigurationDatabasePool::AcquireDatabase() {
  auto* item = static_cast<TUserConfigurationDatabasePooledItem*>(FPool->LockItem());
  if (!item->FDatabase) {
    try {
      item->FDatabase = std::make_unique<TUserConfigurationDatabase>(FFileName);
    } catch (...) {
      // Without this, a failed open would keep the item locked for good and shrink the pool by
      // one. The item goes back without a database, so its next user tries the open again.
      FPool->UnLockItem(item);
      throw;
    }
  }
  return item;
}

void TUserConfigurationDatabasePool::ReleaseDatabase(TUserConfigurationDatabasePooledItem* item) {
  FPool->UnLockItem(item);
}

// ---- Brackets -------------------------------------------------------------------------------

TAutoReadDatabase::TAutoReadDatabase(TUserConfigurationDatabasePool& pool) : FPool(pool) {
  FItem = FPool.AcquireDatabase();
  try {
    // The same kind of transaction is started for reads and writes, so an operation that reads
    // first and then writes, such as AddUser, holds its place from the start.
    FItem->FDatabase->StartTransaction(TConvertibleTransactionKind::Immediate);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the item has to be
    // given back here.
    FPool.ReleaseDatabase(FItem);
    throw;
  }
}

// Rolls back unless Commit was called, which is how an exception inside an operation undoes its
// changes. The rollback must come before the release, or the next holder of the item would get a
// database with a transaction still open.
TAutoReadDatabase::~TAutoReadDatabase() {
  if (!FDone) FItem->FDatabase->Rollback();
  FPool.ReleaseDatabase(FItem);
}

void TAutoReadDatabase::Commit() {
  // Set before the attempt and not after it: when the commit fails, the handler below does the
  // rollback, and the destructor must not do a second one.
  FDone = true;
  try {
    FItem->FDatabase->Commit();
  } catch (...) {
    FItem->FDatabase->Rollback();
    throw;
  }
}

// ---- Entry points ---------------------------------------------------------------------------

TRef<IUserConfiguration> CreateUserConfiguration(const std::string& fileName,
                                                 std::chrono::milliseconds wait) {
  // Each call builds its own pool and its own value cache, even for a file already in use. The
  // framework's store is not consulted.
  return MakeRef<TUserConfiguration>(fileName, wait);
}

void RegisterUserConfiguration() {
  // The class is registered first, and the interface is then tied to it by the same class name.
  RegisterCreatableObject<TUserConfiguration>(kUserConfigurationClass);
  Registrar().RegisterObject(kUserConfigurationInterface, kUserConfigurationClass, "ANY",
                             TBaseClass::bcebObject);
}

}  // namespace halyard
