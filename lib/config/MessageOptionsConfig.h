// The user's ticker, message routing and handling options, the e-mail notification of documents
// awaiting review, and the defaults of demographic editing.
#pragma once

#include <string>

#include "config/DocumentNotificationConfigGen.h"
#include "config/EditingDefaultsGen.h"
#include "config/MessageOptionsConfigGen.h"
#include "config/TickerConfigGen.h"

namespace halyard {

class TStringList;

class ITickerConfig : public virtual ITickerConfigGen {};

class TTickerConfig : public TTickerConfigGen, public virtual ITickerConfig {
 public:
  using TTickerConfigGen::TTickerConfigGen;
};

class IMessageOptionsConfig : public virtual IMessageOptionsConfigGen {
 public:
  // True when "DOCTOR_RECEIVING_NO_ADDRESS_REPORT" holds more than blanks.
  virtual bool GetDefaultReceivingDoctorsIsConfigured() = 0;
};

class TMessageOptionsConfig : public TMessageOptionsConfigGen,
                              public virtual IMessageOptionsConfig {
 public:
  using TMessageOptionsConfigGen::TMessageOptionsConfigGen;
  bool GetDefaultReceivingDoctorsIsConfigured() override;

 protected:
  // True when the server country is "Australia" in any case.
  bool DefaultConvertOBX_TX_To_FT() override;
};

// The per-user values are keys of "DocumentNotification" named by a prefix and the user name:
// "user_", "email_", "interval_" in the global store, "last_sent_", "current_document_count_"
// and "salt_" in the state view.
class IDocumentNotificationConfig : public virtual IDocumentNotificationConfigGen {
 public:
  virtual int GetDefaultRunIntervalSeconds() = 0;
  virtual int GetDefaultSendIntervalMinutes() = 0;
  virtual bool GetEnabled(const std::string& username) = 0;
  virtual void SetEnabled(const std::string& username, bool value) = 0;
  virtual std::string GetEmail(const std::string& username) = 0;
  virtual void SetEmail(const std::string& username, const std::string& value) = 0;
  virtual std::string GetInterval(const std::string& username) = 0;
  virtual void SetInterval(const std::string& username, const std::string& value) = 0;
  virtual TDateTime GetLastSent(const std::string& username) = 0;
  virtual void SetLastSent(const std::string& username, TDateTime value) = 0;
  virtual int GetCurrentDocumentCount(const std::string& username) = 0;
  virtual void SetCurrentDocumentCount(const std::string& username, int value) = 0;
  virtual std::string GetSalt(const std::string& username) = 0;
  // The users that have a "user_" key, in the section's order.
  virtual void RetrieveUsers(TStringList& list) = 0;
  // False for the empty name.
  virtual bool UserExists(const std::string& username) = 0;
  virtual void AddUser(const std::string& username, const std::string& email,
                       const std::string& interval, const std::string& salt, bool enabled,
                       TDateTime lastSent, int currentDocumentCount) = 0;
  virtual void UpdateUser(const std::string& username, const std::string& email,
                          const std::string& interval, bool enabled, TDateTime lastSent,
                          int currentDocumentCount) = 0;
  // Deletes the user's six keys.
  virtual void RemoveUser(const std::string& username) = 0;
  // Removes every user whose name is not in `usersToKeep` (compared without regard to case).
  virtual void RemoveUsers(const TStringList& usersToKeep) = 0;
};

class TDocumentNotificationConfig : public TDocumentNotificationConfigGen,
                                    public virtual IDocumentNotificationConfig {
 public:
  using TDocumentNotificationConfigGen::TDocumentNotificationConfigGen;
  int GetDefaultRunIntervalSeconds() override { return 60; }
  int GetDefaultSendIntervalMinutes() override { return 10; }
  bool GetEnabled(const std::string& username) override;
  void SetEnabled(const std::string& username, bool value) override;
  std::string GetEmail(const std::string& username) override;
  void SetEmail(const std::string& username, const std::string& value) override;
  std::string GetInterval(const std::string& username) override;
  void SetInterval(const std::string& username, const std::string& value) override;
  TDateTime GetLastSent(const std::string& username) override;
  void SetLastSent(const std::string& username, TDateTime value) override;
  int GetCurrentDocumentCount(const std::string& username) override;
  void SetCurrentDocumentCount(const std::string& username, int value) override;
  std::string GetSalt(const std::string& username) override;
  void RetrieveUsers(TStringList& list) override;
  bool UserExists(const std::string& username) override;
  void AddUser(const std::string& username, const std::string& email,
               const std::string& interval, const std::string& salt, bool enabled,
               TDateTime lastSent, int currentDocumentCount) override;
  void UpdateUser(const std::string& username, const std::string& email,
                  const std::string& interval, bool enabled, TDateTime lastSent,
                  int currentDocumentCount) override;
  void RemoveUser(const std::string& username) override;
  void RemoveUsers(const TStringList& usersToKeep) override;
};

class IEditingDefaults : public virtual IEditingDefaultsGen {};

// The area, country and mobile prefixes follow Country ("AUS", "NZL", compared with case) until
// they are stored.
class TEditingDefaults : public TEditingDefaultsGen, public virtual IEditingDefaults {
 public:
  using TEditingDefaultsGen::TEditingDefaultsGen;

 protected:
  std::string DefaultAreaCode() override;
  std::string DefaultCountryCode() override;
  std::string DefaultMobileAreaCode() override;
};

}  // namespace halyard
