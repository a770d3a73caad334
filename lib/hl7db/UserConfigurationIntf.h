// The interfaces of the user configuration: users (manager), typed per-user settings, the
// multi-factor data of each user, and table maintenance. Every operation runs in one bracket
// that holds a pooled connection and one transaction, so any thread may call any operation.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/ebUserConfigurationIntf.h"

namespace halyard {

class IData;
class IDataList;
class TStringList;

enum TUserMfaType : std::uint8_t { mfa_totp = 0, mfa_email_hotp = 1, mfa_sms_hotp = 2 };

enum TTrustedDeviceCodeQueryMode : std::uint8_t {
  dqmCode = 0,
  dqmCandidateCode = 1,
  dqmBothCodeAndCandidateCode = 2,
};

class IUserConfigurationManager : public virtual IUserConfigurationBase {
 public:
  virtual std::int32_t UserList(TStringList& list) = 0;
  virtual bool UserExists(const std::string& user) = 0;
  // False when a user of that name in any letter case exists.
  virtual bool AddUser(const std::string& user) = 0;
  // Removes the user's settings, trusted devices and the user.
  virtual void RemoveUser(const std::string& user) = 0;
};

// Typed reads give the default when the setting is missing, NULL or does not convert. Writes
// create the user when missing.
class IUserConfigurationSettings : public virtual IUserConfigurationBase {
 public:
  virtual std::string Read(const std::string& user, const std::string& name,
                           const std::string& defaultValue) = 0;
  virtual bool Read(const std::string& user, const std::string& name, bool defaultValue) = 0;
  virtual std::int64_t Read(const std::string& user, const std::string& name,
                            std::int64_t defaultValue) = 0;
  virtual double Read(const std::string& user, const std::string& name, double defaultValue) = 0;
  virtual TDateTime ReadDate(const std::string& user, const std::string& name,
                             TDateTime defaultValue) = 0;
  virtual TDateTime ReadDateTime(const std::string& user, const std::string& name,
                                 TDateTime defaultValue) = 0;
  virtual TDateTime ReadTime(const std::string& user, const std::string& name,
                             TDateTime defaultValue) = 0;
  virtual void Write(const std::string& user, const std::string& name,
                     const std::string& value) = 0;
  virtual void Write(const std::string& user, const std::string& name, bool value) = 0;
  virtual void Write(const std::string& user, const std::string& name, std::int64_t value) = 0;
  virtual void Write(const std::string& user, const std::string& name, double value) = 0;
  virtual void WriteDate(const std::string& user, const std::string& name, TDateTime value) = 0;
  virtual void WriteDateTime(const std::string& user, const std::string& name,
                             TDateTime value) = 0;
  virtual void WriteTime(const std::string& user, const std::string& name, TDateTime value) = 0;
  virtual bool Delete(const std::string& user, const std::string& name) = 0;
  virtual std::int32_t RetrieveNameValuePairs(const std::string& user, TStringList& list) = 0;

  // Literal texts and ints would otherwise pick the Boolean overloads.
  std::string Read(const std::string& user, const std::string& name, const char* defaultValue) {
    return Read(user, name, std::string(defaultValue));
  }
  std::int64_t Read(const std::string& user, const std::string& name, int defaultValue) {
    return Read(user, name, static_cast<std::int64_t>(defaultValue));
  }
  void Write(const std::string& user, const std::string& name, const char* value) {
    Write(user, name, std::string(value));
  }
  void Write(const std::string& user, const std::string& name, int value) {
    Write(user, name, static_cast<std::int64_t>(value));
  }
};

class IUserConfigurationDataUser2FA : public virtual IInterface {
 public:
  virtual std::string GetTOTPAuthenticationState(const std::string& user, TUserMfaType method) = 0;
  virtual void SetTOTPAuthenticationState(const std::string& user, TUserMfaType method,
                                          const std::string& value) = 0;
  // The key as set; it is kept enciphered.
  virtual std::string GetTOTPAuthenticationKey(const std::string& user, TUserMfaType method) = 0;
  // An empty key deletes the setting.
  virtual void SetTOTPAuthenticationKey(const std::string& user, TUserMfaType method,
                                        const std::string& value) = 0;
  virtual bool DeviceExists(const std::string& user, std::int64_t identifier,
                            const TRef<IData>& output) = 0;
  // Renames a device of `user`; another user's device is not found.
  virtual void UpdateName(const std::string& user, std::int64_t identifier,
                          const std::string& name) = 0;
  // `output` is a new record also when nothing matches.
  virtual bool TrustedDeviceExists(IData& input, TRef<IData>& output) = 0;
  virtual bool RetrieveDevices(const std::string& user, IDataList& list) = 0;
  virtual bool RetrieveDevice(const std::string& user, const std::string& code, IData& output,
                              TTrustedDeviceCodeQueryMode mode) = 0;
  virtual std::int64_t AddTrustedDevice(IData& device, const std::string& user) = 0;
  virtual void DeleteDevice(const std::string& user, std::int64_t identifier) = 0;
  virtual void DeleteDevices(const std::string& user, IData& identifiers) = 0;
  virtual void DeleteAllDevices(const std::string& user) = 0;
  virtual void ClearTOTPAuthenticationKey(const std::string& user, TUserMfaType method) = 0;
  virtual bool GetExemptFrom2FARequirement(const std::string& user) = 0;
  virtual TDateTime GetMFAPreference(const std::string& user, TUserMfaType method) = 0;
  virtual std::string GetTOTPAuthenticationContact(const std::string& user,
                                                   TUserMfaType method) = 0;
  virtual TDateTime GetTOTPAuthenticationDisabledDate(const std::string& user,
                                                      TUserMfaType method) = 0;
  virtual TDateTime GetTOTPAuthenticationEnabledDate(const std::string& user,
                                                     TUserMfaType method) = 0;
  virtual TDateTime GetTOTPAuthenticationLastSuccessDate(const std::string& user,
                                                         TUserMfaType method) = 0;
  virtual void PurgeAgedExpiredTrustedDevices(TDateTime before) = 0;
  // False deletes the setting.
  virtual void SetExemptFrom2FARequirement(const std::string& user, bool value) = 0;
  // An empty contact deletes the setting.
  virtual void SetTOTPAuthenticationContact(const std::string& user, TUserMfaType method,
                                            const std::string& value) = 0;
  virtual void SetTOTPAuthenticationLastSuccessDate(const std::string& user, TUserMfaType method,
                                                    TDateTime value) = 0;
  // Records the current UTC time as when the method was last chosen.
  virtual void MfaSetPreference(const std::string& user, TUserMfaType method) = 0;
  virtual void SetTOTPAuthenticationDisabledDate(const std::string& user, TUserMfaType method,
                                                 TDateTime value) = 0;
  virtual void SetTOTPAuthenticationEnabledDate(const std::string& user, TUserMfaType method,
                                                TDateTime value) = 0;
  virtual void UpdateTrustedDeviceExpiry(const std::string& user, std::int64_t identifier,
                                         TDateTime expiry) = 0;
  virtual void UpdateUser2FADeviceCandidateCode(const std::string& user, const std::string& code,
                                                const std::string& candidateCode) = 0;
  virtual void UpdateUser2FADevicePromoteCandidateCode(const std::string& user,
                                                       const std::string& candidateCode) = 0;
};

class IUserConfigurationData : public virtual IUserConfigurationBase {
 public:
  // Made on the first request, once.
  virtual TRef<IUserConfigurationDataUser2FA> GetUser2FA() = 0;
};

// Table maintenance; each operation returns the object itself.
class IUserConfigurationInternal : public virtual IInterface {
 public:
  virtual TRef<IUserConfigurationInternal> DropTables() = 0;
  virtual TRef<IUserConfigurationInternal> ClearTables() = 0;
  virtual TRef<IUserConfigurationInternal> RecreateTables() = 0;
  virtual TRef<IUserConfigurationInternal> RetrieveTables(TStringList& list) = 0;
  virtual TRef<IUserConfigurationInternal> RetrieveKnownTables(TStringList& list) = 0;
  virtual TRef<IUserConfigurationInternal> RetrieveAllTables(TStringList& list) = 0;
};

}  // namespace halyard
