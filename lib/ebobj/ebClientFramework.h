// The program's framework object: it hands out the process-wide services, each made on first
// use through the class registrar under a creation lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <atomic>
#include <mutex>
#include <string>

#include "core/StringList.h"
#include "core/ebCreationLock.h"
#include "core/ebEditConfigIntf.h"
#include "core/ebFileFinderIntf.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebHelpIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebOfflineDatabaseIntf.h"
#include "core/ebPopupIntf.h"
#include "core/ebPostCodeIntf.h"
#include "core/ebResourceIntf.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "core/ebThreadManagerIntf.h"
#include "core/ebUserConfigurationIntf.h"

namespace halyard {

// The client framework: it works out the data folder and the cluster id at construction and
// makes each service on first use through the registrar under a creation lock. A service with
// nothing registered raises "Nothing to implement ... with", except Store and Help (null).
class TClientFramework : public TFrameworkBase, public IebSettingsLinks {
 public:
  explicit TClientFramework(const TFrameworkReg& reg);
  ~TClientFramework() override;

  std::string FriendlyName() override { return "Client Framework"; }

  TRef<IebFileFinder> FileFinder() override;
  TRef<IebStorage> GlobalStorage() override;
  std::string Mode() override;
  TRef<IebPopup> Popup() override;
  TRef<IebResource> Resource() override;
  TRef<IebLogin> Security() override;
  TRef<IStatusManager> StatusManager() override;
  // Null while nothing is registered, and on the thread that is making the store, so that a store
  // that logs while it is made does not re-enter its own creation lock.
  TRef<IebStore> Store() override;
  TRef<IebStorage> UserStorage() override;
  void SetMode(const std::string& mode) override;
  std::string CountryCode() override;
  void SetCountryCode(const std::string& countryCode) override;
  TRef<ISync> StorageSync() override;
  TRef<IebEditor> SecurityEditor() override;
  TRef<IebSettings> Settings() override;
  TRef<IebLog> Log() override;
  TRef<IEditConfig> Config() override;
  TRef<IProvideHelp> Help() override;
  void SendSecurityMessage(const std::string& message) override;
  TRef<IThreadManager> ThreadManager() override;
  // The framework's own list, read under the registrar lock.
  const TStringList& SecurityStrings() override;
  void RegisterSecurityStrings(const TStringList& strings) override;
  void Reload() override {}
  TRef<IebSharedStorage> SharedStorage() override;
  std::string Base_Directory() override;
  std::string CurrentProcessID() override;
  bool DirectoryExists(const std::string& folder) override;
  std::string CurrentPKITokenName() override;
  TFrameworkType FrameworkType() override { return TFrameworkType::ftClientFramework; }
  TRef<IHL7Registrar> HL7Registrar() override;
  TQDApplication QDApplication() override { return FQDApplication; }
  TRef<IOfflineDatabase> OfflineDatabase() override { return nullptr; }
  char PathDelim() override { return '/'; }
  TRef<IPostCode> PostCode() override;
  TRef<IUserConfiguration> UserConfiguration() override;
  void SendSecurityMessage(const std::string& fmt, const TArgs& args) override;
  void SetCurrentPKITokenName(const std::string& name) override;
  // The text with "/" appended unless it is empty or already ends with one.
  std::string TrailingPathDelim(const std::string& path) override;

  // IebSettingsLinks: the store, its bracket and the shared store once made (each is made once
  // and kept for the framework's life); the store's own scope stores through the store's links.
  ISync* BorrowedStorageSync() override;
  IebStorage* BorrowedStorage(TSettingsLink link) override;

 private:
  template <class I>
  TRef<I> Once(TRef<I>& member, TebCreationLock& lock, const char* interfaceName,
               const std::string& mode, bool keepAlive, const char* failure);
  void ResolveDataFolder();
  void LoadOrCreateClusterId();

  TebCreationLock _CreationLock;
  TebCreationLock _CreationLock_Log;
  TebCreationLock _CreationLock_Security;
  TebCreationLock _StorageCreationLock;
  std::mutex FFieldsLock;
  TRef<IebStore> FStore;
  TRef<IebResource> FResource;
  TRef<IStatusManager> FStatusManager;
  TRef<ISync> FStorageSync;
  TRef<IebFileFinder> FFileFinder;
  TRef<IebLog> FLog;
  TRef<IEditConfig> FConfig;
  TRef<IHL7Registrar> FHL7Registrar;
  TRef<IThreadManager> Fthreadmanager;
  TRef<IebSharedStorage> FSharedStorage;
  TRef<IUserConfiguration> FUserConfiguration;
  // The links of FStore (when its class has them), FStorageSync and FSharedStorage, published
  // once each is set.
  std::atomic<IebSettingsLinks*> FStoreLinks{nullptr};
  std::atomic<ISync*> FStorageSyncLink{nullptr};
  std::atomic<IebStorage*> FSharedStorageLink{nullptr};
  TStringList FSecurityStrings;
  std::string FCurrentPKITokenName;
  TQDApplication FQDApplication;
  std::string FStorePath;
  bool FStorePathSet = false;
  bool FUseUserProfileAppDataDir = true;
};

// The product kind of an executable name: "Halyard" and "halyardsetup" are known.
TQDApplication ProductKindOf(const std::string& executableName);

// The data folder the client framework keeps its settings, logs and stores in, with a trailing
// "/": the folder of the "target" switch's file, else $XDG_DATA_HOME/Quandrel/<program name>/.
// Nothing is made.
std::string ClientDataFolder();

// A folder the program must write and cannot.
struct TUnwritableFolder {
  std::string Folder;
  std::string Reason;  // the system's words
};
// The first of `folders` this user cannot write: a file is made in it and removed again (in the
// nearest level above that exists when it is missing, so that nothing is made with modes the
// folder's keeper would not give it); an existing settings store ("*.db3") in it that cannot be
// opened for writing counts too. Empty when every folder can be written.
std::optional<TUnwritableFolder> FirstUnwritableFolder(const std::vector<std::string>& folders);
// What a person reads when the program cannot start for it: the folder, why, and what to do.
std::string UnwritableFolderText(const TUnwritableFolder& folder);
inline constexpr const char* kUnwritableFolderText =
    "Halyard cannot write to the folder \"%s\" (%s), where it keeps its settings and data. Give "
    "the user \"%s\" write access to that folder, or start Halyard with a profile of its own "
    "(another HOME or XDG_DATA_HOME and XDG_CONFIG_HOME).";

// Makes TClientFramework the class of the default framework.
void RegisterClientFramework();
// Registers the console log as the "IebLog" of the framework for a program that has no log
// classes registered (the bootstrap sink).
void RegisterBootstrapLog();
void UnregisterBootstrapLog();

}  // namespace halyard
