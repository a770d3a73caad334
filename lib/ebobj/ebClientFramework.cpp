// The client framework: data folder, cluster id and services made on first use.
#include "ebobj/ebClientFramework.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/StrCase.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "core/ebAppClusterID.h"
#include "core/ebLogBase.h"
#include "core/ebRegistrar.h"
#include "ebobj/ebFrameUtil.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"
#include "store/ebIniStore.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kClusterIdFile = "QDAppClusterID.guid";

// The log handed out while the framework log is being made on the asking thread.
TRef<IebLog> BootstrapLog() {
  static TRef<IebLog> log = MakeRef<TebConsoleLog>(llError);
  return log;
}

std::string ExecutableBaseName() {
  return ExtractFileNameWithoutExt(ExecutableName());
}

// Makes the data folder with the folders above it that are missing. Those from `ownRoot` down
// are the program's own and open to this user only from the moment they exist: they hold the
// settings databases and logs, with their protected values. The folders above them are the
// user's and are made as any other program makes them; a level that exists keeps its mode.
void ForcePrivateDirectories(const std::string& path, const std::string& ownRoot) {
  const std::string own = ExcludeTrailingPathDelimiter(ownRoot);
  const std::string data = ExcludeTrailingPathDelimiter(path);
  if (own.empty() || data.compare(0, own.size(), own) != 0 ||
      (data.size() > own.size() && data[own.size()] != '/')) {
    ForceDirectories(path);
    return;
  }
  // A failure here shows when the cluster id is written.
  if (!ForceDirectories(FolderOfFile(own))) return;
  for (std::size_t at = own.size();;) {
    const std::string level = data.substr(0, at);
    if (::mkdir(level.c_str(), S_IRWXU) == 0) {
      ::chmod(level.c_str(), S_IRWXU);  // the umask may have taken some of the owner's bits
    } else if (errno != EEXIST || !DirectoryExists(level)) {
      return;
    }
    if (at >= data.size()) return;
    at = std::min(data.find('/', at + 1), data.size());
  }
}

// Collapses runs of "/" into one; a path that begins with two separators (a network path) keeps
// them.
std::string CollapseSeparators(const std::string& path) {
  std::string result = CollapseDoubledChar(path, '/');
  if (path.rfind("//", 0) == 0) result.insert(0, "/");
  return result;
}

}  // namespace

TQDApplication ProductKindOf(const std::string& executableName) {
  std::string name = ExtractFileNameWithoutExt(executableName);
  if (SameText(name, "Halyard")) return TQDApplication::qaHalyard;
  if (SameText(name, "halyardsetup")) return TQDApplication::qaHalyardSetup;
  return TQDApplication::qaUnknown;
}

TClientFramework::TClientFramework(const TFrameworkReg& reg)
    : TFrameworkBase(reg), FQDApplication(ProductKindOf(ExecutableName())) {
  // The temporary-files service keeps its folders under the data folder.
  RegisterTempBaseDirectoryFunction([] { return Framework()->Base_Directory(); });
  try {
    LoadOrCreateClusterId();
  } catch (...) {
    UnregisterTempBaseDirectoryFunction();
    throw;
  }
}

TClientFramework::~TClientFramework() {
  try {
    UnregisterTempBaseDirectoryFunction();
  } catch (...) {
  }
}

void TClientFramework::LoadOrCreateClusterId() {
  std::string folder = Base_Directory();
  if (!ForceDirectories(folder)) {
    const int reason = errno;  // kept by ForceDirectories from the step that failed
    throw EQDException("Base directory could not be created \"%s\": %s",
                       {folder, ErrnoText(reason)});
  }
  std::string file = folder + kClusterIdFile;
  TGUID id;
  if (FileExists(file)) {
    id = StringToGUID(Trim(LoadFileToString(file, TTextEncoding::teUTF8)));
  } else {
    id = NewGUID();
    SaveStringToFile(file, GUIDToString(id), TTextEncoding::teUTF8);
    ::chmod(file.c_str(), S_IRUSR | S_IRGRP | S_IROTH);
  }
  SetAppClusterID(id);
}

std::string ClientDataFolder() {
  std::string target;
  if (GetTargetSwitch(target))
    return IncludeTrailingChar(CollapseSeparators(ExtractFilePath(target)), '/');
  return IncludeTrailingChar(CollapseSeparators(DataHome() + "/Quandrel"), '/') +
         ExecutableBaseName() + "/";
}

std::optional<TUnwritableFolder> FirstUnwritableFolder(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // A missing folder is made later by the code that keeps it, with the modes it must have; the
    // nearest level that exists stands for it here.
    std::filesystem::path level = folder;
    struct stat info {};
    while (::stat(level.c_str(), &info) != 0) {
      if (errno != ENOENT) return TUnwritableFolder{folder, std::strerror(errno)};
      std::filesystem::path above = level.parent_path();
      if (above.empty()) above = ".";
      if (above == level) return TUnwritableFolder{folder, std::strerror(ENOENT)};
      level = above;
    }
    if (!S_ISDIR(info.st_mode)) return TUnwritableFolder{folder, std::strerror(ENOTDIR)};
    const std::string probe = IncludeTrailingChar(level.string(), '/') + ".halyard-write-check-" +
                              std::to_string(::getpid());
    {
      const TScopedFd fd(RetryOnEintr(
          [&] { return ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }));
      if (!fd) return TUnwritableFolder{folder, std::strerror(errno)};
    }
    ::unlink(probe.c_str());
    std::error_code error;
    for (const auto& entry : FolderEntries(folder, error)) {
      if (entry.path().extension() != ".db3" || !entry.is_regular_file(error)) continue;
      const TScopedFd store(
          RetryOnEintr([&] { return ::open(entry.path().c_str(), O_WRONLY | O_CLOEXEC); }));
      if (!store) return TUnwritableFolder{entry.path().string(), std::strerror(errno)};
    }
  }
  return std::nullopt;
}

std::string UnwritableFolderText(const TUnwritableFolder& folder) {
  const passwd* user = ::getpwuid(::geteuid());
  return Format(kUnwritableFolderText,
                {folder.Folder, folder.Reason,
                 user && user->pw_name ? std::string(user->pw_name) : std::to_string(::geteuid())});
}

void TClientFramework::ResolveDataFolder() {
  FUseUserProfileAppDataDir = true;
  // Older installations kept their data under the program folder on Windows; no such folder
  // exists on this platform, so there is nothing to migrate.
  FStorePath = ClientDataFolder();
  std::string target;
  if (!GetTargetSwitch(target)) {
    // A folder the target switch names keeps the modes its administrator gave it.
    ForcePrivateDirectories(FStorePath, CollapseSeparators(DataHome() + "/Quandrel"));
  }
  FStorePathSet = true;
}

std::string TClientFramework::Base_Directory() {
  std::lock_guard<std::mutex> guard(FFieldsLock);
  if (!FStorePathSet) ResolveDataFolder();
  return FStorePath;
}

template <class I>
TRef<I> TClientFramework::Once(TRef<I>& member, TebCreationLock& lock, const char* interfaceName,
                               const std::string& mode, bool keepAlive, const char* failure) {
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (member) return member;
  }
  TCreationLockGuard creation(lock);
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (member) return member;
  }
  TRef<I> made = Supports<I>(Registrar().CreateObject(interfaceName, mode, keepAlive));
  if (!made) throw Exception(failure);
  std::lock_guard<std::mutex> guard(FFieldsLock);
  member = made;
  return member;
}

TRef<IebStore> TClientFramework::Store() {
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (FStore) return FStore;
  }
  // The store's own making may ask for the store again on this thread (through the log it
  // makes); it is not there yet.
  if (_StorageCreationLock._state.load() == 1 &&
      _StorageCreationLock._owner.load() == CurrentThreadId())
    return nullptr;
  std::lock_guard<std::recursive_mutex> registrar(RegistrarLock());
  TCreationLockGuard creation(_StorageCreationLock);
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (FStore) return FStore;
  }
  TRef<IebStore> store = Supports<IebStore>(Registrar().CreateObject("IebStore", Mode(), true));
  if (!store && SameText(Mode(), "DESIGN")) store = MakeRef<TebIniStore>();
  std::lock_guard<std::mutex> guard(FFieldsLock);
  FStore = store;
  FStoreLinks.store(dynamic_cast<IebSettingsLinks*>(FStore.get()), std::memory_order_release);
  return FStore;
}

TRef<IebStorage> TClientFramework::GlobalStorage() {
  TRef<IebStore> store = Store();
  return store ? TRef<IebStorage>(store->GlobalStore()) : nullptr;
}

TRef<IebStorage> TClientFramework::UserStorage() {
  TRef<IebStore> store = Store();
  return store ? TRef<IebStorage>(store->UserStore()) : nullptr;
}

TRef<ISync> TClientFramework::StorageSync() {
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (FStorageSync) return FStorageSync;
  }
  TRef<ISync> sync = Supports<ISync>(Store());
  std::lock_guard<std::mutex> guard(FFieldsLock);
  FStorageSync = sync;
  FStorageSyncLink.store(FStorageSync.get(), std::memory_order_release);
  return FStorageSync;
}

ISync* TClientFramework::BorrowedStorageSync() {
  return FStorageSyncLink.load(std::memory_order_acquire);
}

IebStorage* TClientFramework::BorrowedStorage(TSettingsLink link) {
  if (link == TSettingsLink::slShared) return FSharedStorageLink.load(std::memory_order_acquire);
  IebSettingsLinks* store = FStoreLinks.load(std::memory_order_acquire);
  return store ? store->BorrowedStorage(link) : nullptr;
}

TRef<IebSettings> TClientFramework::Settings() {
  TRef<IebStore> store = Store();
  return store ? store->Settings() : nullptr;
}

TRef<IebLog> TClientFramework::Log() {
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (FLog) return FLog;
  }
  // A log that logs, or changes a setting that is audited, while it is being made asks for the
  // framework log again on this thread; it gets the bootstrap log rather than re-entering the
  // creation lock it holds.
  if (_CreationLock_Log._state.load() == 1 && _CreationLock_Log._owner.load() == CurrentThreadId())
    return BootstrapLog();
  TRef<IebLog> log;
  {
    TCreationLockGuard creation(_CreationLock_Log);
    {
      std::lock_guard<std::mutex> guard(FFieldsLock);
      if (FLog) return FLog;
    }
    log = Supports<IebLog>(Registrar().CreateObject("IebLog", "MULTI", true));
    if (!log) log = Supports<IebLog>(Registrar().CreateObject("IebLog", "ANY", true));
    if (!log) throw Exception("Nothing to implement logging with");
    std::lock_guard<std::mutex> guard(FFieldsLock);
    FLog = log;
  }
  // The level is set outside the log's creation lock, so reading the settings may log.
  if (TRef<IebStore> store = Store()) {
    TRef<ISync> sync = Supports<ISync>(store);
    if (sync) sync->BeginRead();
    try {
      log->SetLogLevel(store->GlobalStore()->ReadInteger("GENERAL", "LOGLEVEL", llError));
    } catch (...) {
      if (sync) sync->EndRead();
      throw;
    }
    if (sync) sync->EndRead();
  }
  return log;
}

TRef<IThreadManager> TClientFramework::ThreadManager() {
  return Once(Fthreadmanager, _CreationLock, "IThreadManager", "ANY", true, "No threadmanager!");
}

TRef<IebSharedStorage> TClientFramework::SharedStorage() {
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (FSharedStorage) return FSharedStorage;
  }
  std::lock_guard<std::recursive_mutex> registrar(RegistrarLock());
  TCreationLockGuard creation(_StorageCreationLock);
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (FSharedStorage) return FSharedStorage;
  }
  // Made without the fields lock: the store logs and asks for the base directory while it is
  // made, and both take that lock.
  TRef<IebSharedStorage> made =
      Supports<IebSharedStorage>(Registrar().CreateObject("IebSharedStorage", "ANY", true));
  if (!made) throw Exception("Nothing to implement Shared Storage");
  std::lock_guard<std::mutex> guard(FFieldsLock);
  FSharedStorage = made;
  FSharedStorageLink.store(FSharedStorage.get(), std::memory_order_release);
  return FSharedStorage;
}

TRef<IebFileFinder> TClientFramework::FileFinder() {
  return Once(FFileFinder, _CreationLock, "IebFileFinder", Mode(), false,
              "Nothing to implement IFileFinder With");
}

TRef<IebPopup> TClientFramework::Popup() {
  TRef<IebPopup> popup = Supports<IebPopup>(Registrar().CreateObject("IebPopup", Mode(), false));
  if (!popup) throw Exception("Nothing to implement Popup with");
  return popup;
}

TRef<IebResource> TClientFramework::Resource() {
  return Once(FResource, _CreationLock, "IebResource", Mode(), true,
              "Nothing to implement Resource with");
}

TRef<IebLogin> TClientFramework::Security() {
  TCreationLockGuard creation(_CreationLock_Security);
  HL7Registrar();  // the login service reads whether the registrar is on the local network
  TRef<IebLogin> login = Supports<IebLogin>(Registrar().CreateObject("IebLogin", Mode(), true));
  if (!login) throw Exception("Nothing to implement Security with");
  return login;
}

TRef<IebEditor> TClientFramework::SecurityEditor() {
  return Supports<IebEditor>(Security());
}

TRef<IStatusManager> TClientFramework::StatusManager() {
  return Once(FStatusManager, _CreationLock, "IStatusManager", Mode(), true,
              "Nothing to implement IStatusManager with");
}

TRef<IEditConfig> TClientFramework::Config() {
  return Once(FConfig, _CreationLock, "IEditConfig", "ANY", false,
              "Nothing to implement IEditconfig with");
}

TRef<IProvideHelp> TClientFramework::Help() {
  return Supports<IProvideHelp>(Registrar().CreateObject("IProvideHelp", "ANY", false));
}

TRef<IHL7Registrar> TClientFramework::HL7Registrar() {
  return Once(FHL7Registrar, _CreationLock, "IHL7Registrar", "FULL", true,
              "Nothing to implement HL7Registrar with");
}

TRef<IPostCode> TClientFramework::PostCode() {
  TRef<IPostCode> postCode =
      Supports<IPostCode>(Registrar().CreateObject("IPostCode", Mode(), true));
  if (!postCode) throw Exception("Nothing to implement IPOSTCODES with");
  return postCode;
}

TRef<IUserConfiguration> TClientFramework::UserConfiguration() {
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (FUserConfiguration) return FUserConfiguration;
  }
  std::lock_guard<std::recursive_mutex> registrar(RegistrarLock());
  TCreationLockGuard creation(_CreationLock);
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (FUserConfiguration) return FUserConfiguration;
  }
  // The SQL layer registers the class; a program without it has no user configuration. Made
  // without the fields lock: it asks the framework for the store's file name while it is made.
  if (!Registrar().HaveObject("IUserConfiguration", "ANY")) return nullptr;
  TRef<IUserConfiguration> made =
      Supports<IUserConfiguration>(Registrar().CreateObject("IUserConfiguration", "ANY", true));
  std::lock_guard<std::mutex> guard(FFieldsLock);
  FUserConfiguration = made;
  return FUserConfiguration;
}

std::string TClientFramework::Mode() {
  return Registrar().Mode();
}
void TClientFramework::SetMode(const std::string& mode) {
  Registrar().SetMode(mode);
}
std::string TClientFramework::CountryCode() {
  return Registrar().CountryCode();
}
void TClientFramework::SetCountryCode(const std::string& countryCode) {
  Registrar().SetCountryCode(countryCode);
}

void TClientFramework::SendSecurityMessage(const std::string& message) {
  Log()->SendString(llSecurity, "Security", message);
}

void TClientFramework::SendSecurityMessage(const std::string& fmt, const TArgs& args) {
  Log()->SendString(llSecurity, "Security", fmt, args);
}

const TStringList& TClientFramework::SecurityStrings() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  return FSecurityStrings;
}

void TClientFramework::RegisterSecurityStrings(const TStringList& strings) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  FSecurityStrings.Assign(strings);
}

std::string TClientFramework::CurrentProcessID() {
  return std::to_string(::getpid());
}

bool TClientFramework::DirectoryExists(const std::string& folder) {
  return halyard::DirectoryExists(folder);
}

std::string TClientFramework::CurrentPKITokenName() {
  std::lock_guard<std::mutex> guard(FFieldsLock);
  return FCurrentPKITokenName;
}

void TClientFramework::SetCurrentPKITokenName(const std::string& name) {
  std::lock_guard<std::mutex> guard(FFieldsLock);
  FCurrentPKITokenName = name;
}

std::string TClientFramework::TrailingPathDelim(const std::string& path) {
  return IncludeTrailingChar(path, '/');
}

void RegisterClientFramework() {
  SetFrameworkClass([](const TFrameworkReg& reg) { return MakeRef<TClientFramework>(reg); });
}

void RegisterBootstrapLog() {
  RegisterCreatableObject<TebConsoleLog>("TebConsoleLog");
  Registrar().RegisterObject("IebLog", "TebConsoleLog", "ANY", TBaseClass::bcebObject);
}

void UnregisterBootstrapLog() {
  Registrar().UnRegisterObject("IebLog", "TebConsoleLog", "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass("TebConsoleLog");
}

}  // namespace halyard
