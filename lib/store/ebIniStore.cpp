// The installation's settings store.
#include "store/ebIniStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/Guid.h"
#include "core/IoFaultInjection.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "platform/Paths.h"
#include "store/DISQLite3IniFile.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebStorageAdapters.h"
#include "util/ebCmdLine.h"
#include "util/ebGUIDText.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kStoreInterface = "IebStore";
constexpr const char* kStoreClass = "TebIniStore";
constexpr const char* kAnyMode = "ANY";
constexpr const char* kDesignMode = "DESIGN";

std::mutex& ImporterLock() {
  static std::mutex lock;
  return lock;
}

TUserConfigurationImporter& Importer() {
  static TUserConfigurationImporter importer;
  return importer;
}

TUserConfigurationImporter CurrentImporter() {
  std::lock_guard<std::mutex> guard(ImporterLock());
  return Importer();
}

// Renames `source` to `target` unless `target` exists; false when it exists or the rename fails.
bool RenameNoReplace(const std::string& source, const std::string& target) {
  if (IoFaultDue()) {
    errno = EIO;
    return false;
  }
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: a hard link fails just the same when the target
  // exists.
  if (link(source.c_str(), target.c_str()) != 0) return false;
  unlink(source.c_str());
  return true;
}

// Moves the finished database into place unless some other process made the file meanwhile;
// false then, and the caller's copy is dropped.
bool MoveIntoPlace(const std::string& source, const std::string& target) {
  if (RenameNoReplace(source, target)) return true;
  if (FileExists(target)) return false;
  throw EOSError("Cannot move settings database \"" + source + "\" to \"" + target + "\". " +
                 std::strerror(errno));
}

// Removes a half-made database (and a journal SQLite may have left) when an import fails.
class TScratchDatabase {
 public:
  explicit TScratchDatabase(std::string path) : FPath(std::move(path)) {}
  ~TScratchDatabase() {
    unlink(FPath.c_str());
    unlink((FPath + "-journal").c_str());
  }
  TScratchDatabase(const TScratchDatabase&) = delete;
  TScratchDatabase& operator=(const TScratchDatabase&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

}  // namespace

void SetUserConfigurationImporter(TUserConfigurationImporter importer) {
  std::lock_guard<std::mutex> guard(ImporterLock());
  Importer() = std::move(importer);
}

TebIniStore::TebIniStore() = default;

TebIniStore::~TebIniStore() = default;

std::string TebIniStore::GetGlobalIniFileName() {
  std::string target;
  if (GetTargetSwitch(target)) return target;
  std::string program;
  if (!GetCmdLineValue("install", program)) program = ExecutablePath();
  return Framework()->Base_Directory() + SetFileExtension(ExtractFileName(program), "ini");
}

std::string TebIniStore::GetUserIniFileName() {
  std::string name;
  if (Registrar().Mode() == kDesignMode) {
    name = std::string(kDefaultUserName) + ".ini";
  } else {
    std::string account = AccountName();
    name = (account.empty() ? std::string(kDefaultUserName) : account) + ".ini";
  }
  return Framework()->Base_Directory() + name;
}

std::string TebIniStore::AccountName() {
  std::vector<char> buffer(4096);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return std::string();
  return found->pw_name ? found->pw_name : "";
}

std::unique_ptr<TCustomIniFile> TebIniStore::CreateGlobalIniFile() {
  return OpenSettingsFile(GetGlobalIniFileName());
}

std::unique_ptr<TCustomIniFile> TebIniStore::CreateUserIniFile() {
  return OpenSettingsFile(GetUserIniFileName());
}

std::unique_ptr<TCustomIniFile> TebIniStore::CreateCounterIniFile() {
  return OpenSettingsFile(SetFileExtension(GetGlobalIniFileName(), "cnt"));
}

std::unique_ptr<TCustomIniFile> TebIniStore::OpenSettingsFile(const std::string& name) {
  const std::string databaseFile = SetFileExtension(name, "db3");
  if (!FileExists(databaseFile)) CreateSettingsDatabase(name, databaseFile);
  return std::make_unique<TDISQLite3ThreadsafeIniFile>(databaseFile);
}

// The database is built under a scratch name and moved into place only when every import has
// succeeded, and the old files are renamed only after that: an import that fails leaves no
// database behind, so the next start imports again instead of finding a half-filled file.
void TebIniStore::CreateSettingsDatabase(const std::string& name, const std::string& databaseFile) {
  const std::string oldIni = SetFileExtension(name, "ini");
  const bool haveOldIni = FileExists(oldIni);

  // The old user configuration belongs to the installation's file only.
  const std::string userConfiguration = ExtractFilePath(name) + kUserConfigurationIni;
  TUserConfigurationImporter importer;
  if (SetFileExtension(GetGlobalIniFileName(), "db3") == databaseFile &&
      FileExists(userConfiguration))
    importer = CurrentImporter();

  if (!haveOldIni && !importer) {
    TDISQLite3IniFile created(databaseFile);
    return;
  }

  TScratchDatabase scratch(databaseFile + "." + NewGUIDText() + ".importing");
  {
    TDISQLite3IniFile created(scratch.Path());
    if (haveOldIni) {
      TMemIniFile old(oldIni);
      created.Import(old);
    }
  }
  if (importer) importer(scratch.Path(), LoadFileToString(userConfiguration));
  if (!MoveIntoPlace(scratch.Path(), databaseFile)) return;

  // An old file whose ".imported" name is taken stays where it is; it is never imported again,
  // since the database exists now, and is kept without secrets all the same.
  if (haveOldIni) {
    std::string keptCopy = oldIni + kImportedSuffix;
    if (!RenameNoReplace(oldIni, keptCopy)) keptCopy = oldIni;
    std::lock_guard<std::mutex> guard(FImportedLock);
    FImportedCopies[databaseFile] = keptCopy;
  }
  if (importer) RenameNoReplace(userConfiguration, userConfiguration + kImportedSuffix);
}

void TebIniStore::ScopeStoreMade(TebStorageInterfaceAdapter& scopeStore) {
  std::string keptCopy;
  {
    std::lock_guard<std::mutex> guard(FImportedLock);
    auto found = FImportedCopies.find(scopeStore.GetFileName());
    if (found == FImportedCopies.end()) return;
    keptCopy = found->second;
  }
  scopeStore.SetImportedCopy(keptCopy);
}

void RegisterStoreClasses() {
  RegisterCreatableObject<TebIniStore>(kStoreClass);
  Registrar().RegisterObject(kStoreInterface, kStoreClass, kAnyMode, TBaseClass::bcebObject);
}

void UnregisterStoreClasses() {
  Registrar().UnRegisterObject(kStoreInterface, kStoreClass, kAnyMode, TBaseClass::bcebObject);
  UnregisterCreatableClass(kStoreClass);
}

}  // namespace halyard
