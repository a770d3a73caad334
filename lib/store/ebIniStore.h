// The installation's settings store: where the settings files are (program, user and counter
// scopes as SQLite files in the base directory), opening them as pooled settings files, and the
// one-time import of the ini files of an older installation. Registered as "IebStore".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "store/IniFiles.h"
#include "store/ebStorageBase.h"

namespace halyard {

inline constexpr const char* kImportedSuffix = ".imported";
inline constexpr const char* kUserConfigurationIni = "UserConfiguration.ini";
inline constexpr const char* kDefaultUserName = "Default";

// Writes the text of an old user configuration file into the user configuration tables of a
// settings database. The user configuration unit installs it; without it the old file is left
// where it is.
using TUserConfigurationImporter =
    std::function<void(const std::string& databaseFileName, const std::string& iniText)>;
void SetUserConfigurationImporter(TUserConfigurationImporter importer);

// Given the content of an old installation ini file being imported into `databaseFile`, twice:
// enciphers its secret values in `forDatabase`, so that none reaches the database in clear, and
// removes its protected entries from `forCopy`, the copy kept beside the database. The
// configuration unit installs it; without it both stay as read and the store cleans the copy
// when it opens.
using TImportedSecretsHandler = std::function<void(
    TCustomIniFile& forDatabase, TCustomIniFile& forCopy, const std::string& databaseFile)>;
void SetImportedSecretsHandler(TImportedSecretsHandler handler);

// The installation's store. The global, state and counter scopes keep their settings in the
// installation's file (B/P.db3: base directory and program name, or the file the switch target
// names, or the name given by install=), the user scope in the user's file (B/<account>.db3).
// A settings file that does not exist yet is made from the old ini file of the same name, when
// there is one; the installation's file also takes in an old UserConfiguration.ini.
class TebIniStore : public TebStorageBase {
 public:
  TebIniStore();
  ~TebIniStore() override;

  // The installation's settings name, an ini file name (the target switch's value as it is).
  virtual std::string GetGlobalIniFileName();
  // The current user's settings name: "Default.ini" in the mode "DESIGN", else the account name
  // (or "Default") and ".ini", in the base directory.
  virtual std::string GetUserIniFileName();
  // The pooled settings file of the database named after `name` (extension "db3"), made first,
  // with its one-time import, when it does not exist.
  std::unique_ptr<TCustomIniFile> OpenSettingsFile(const std::string& name);

 protected:
  std::unique_ptr<TCustomIniFile> CreateGlobalIniFile() override;
  std::unique_ptr<TCustomIniFile> CreateUserIniFile() override;
  std::unique_ptr<TCustomIniFile> CreateCounterIniFile() override;
  void ScopeStoreMade(TebStorageInterfaceAdapter& scopeStore) override;
  // The account name of the process; empty when it cannot be read.
  virtual std::string AccountName();

 private:
  void CreateSettingsDatabase(const std::string& name, const std::string& databaseFile);
  void FinishImport(const std::string& name, const std::string& databaseFile);
  // The old user configuration file that goes into this database; empty for all but the
  // installation's file.
  std::string UserConfigurationFileFor(const std::string& name, const std::string& databaseFile);

  std::mutex FImportedLock;
  // Databases imported by this store whose old file stayed under its own name.
  std::map<std::string, bool> FKeptUnderOwnName;
};

// Registers the store classes with the class registrar ("IebStore" for every mode).
void RegisterStoreClasses();
void UnregisterStoreClasses();

}  // namespace halyard
