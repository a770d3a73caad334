// The installation's settings store.
#include "store/ebIniStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "core/Exception.h"
#include "core/IoFaultInjection.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "platform/Paths.h"
#include "store/DISQLite3IniFile.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/SQLiteDB.h"
#include "store/StoreFiles.h"
#include "store/ebIniFiles.h"
#include "store/ebStorageAdapters.h"
#include "util/ebCmdLine.h"
#include "util/ebMD5.h"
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

// The hooks other units install (the user configuration importer, the secrets handler), one of
// each type, read and set under ImporterLock.
template <class THook>
THook& Hook() {
  static THook hook;
  return hook;
}

template <class THook>
THook CurrentHook() {
  std::lock_guard<std::mutex> guard(ImporterLock());
  return Hook<THook>();
}

template <class THook>
void SetHook(THook hook) {
  std::lock_guard<std::mutex> guard(ImporterLock());
  Hook<THook>() = std::move(hook);
}

// A database made from old ini files records each of them, by name and by a digest of its bytes,
// so that a start after a crash between moving the database into place and renaming the old
// files can tell the very file it imported from a new one of the same name.
constexpr const char* kCreateImportsTable =
    "CREATE TABLE IF NOT EXISTS ImportedIniFiles (Name TEXT PRIMARY KEY, Digest TEXT NOT NULL)";
constexpr const char* kRecordImport =
    "INSERT OR REPLACE INTO ImportedIniFiles (Name, Digest) VALUES (?1, ?2)";
constexpr const char* kFindImport = "SELECT Digest FROM ImportedIniFiles WHERE Name = ?1";
constexpr int kImportRecordBusyMs = 5000;

std::string FileDigest(const std::string& fileName) {
  return MD5HexOfString(ReadFileToString(fileName));
}

void RecordImport(const std::string& databaseFile, const std::string& iniFile) {
  TSQLiteDatabase db(databaseFile);
  db.SetBusyTimeout(kImportRecordBusyMs);
  db.Execute(kCreateImportsTable);
  TSQLiteStatement record(db, kRecordImport);
  record.BindText(1, ExtractFileName(iniFile));
  record.BindText(2, FileDigest(iniFile));
  record.Step();
}

// True when the database was made from this very file (same name, same bytes).
bool RecordsImportOf(const std::string& databaseFile, const std::string& iniFile) {
  try {
    TSQLiteDatabase db;
    db.Open(databaseFile, false);
    db.SetBusyTimeout(kImportRecordBusyMs);
    TSQLiteStatement find(db, kFindImport);  // raises when the database records no import
    find.BindText(1, ExtractFileName(iniFile));
    return find.Step() && find.ColumnText(0) == FileDigest(iniFile);
  } catch (const Exception&) {
    return false;
  }
}

// Renames an imported file to its ".imported" name, unless that name is taken; answers the name
// the file has now, which only its owner may read.
std::string KeepImportedFile(const std::string& fileName) {
  std::string keptCopy = fileName + kImportedSuffix;
  if (!RenameNoReplace(fileName, keptCopy)) keptCopy = fileName;
  ApplyStoreFileMode(keptCopy);
  return keptCopy;
}

// Puts the copy of an imported file, cleaned of its secrets, in the ".imported" place (written
// whole under a temporary name and renamed there, with the store mode) and removes the file;
// answers the name the copy has. When the ".imported" name is taken, or the copy cannot be
// written, the file is kept as KeepImportedFile keeps it.
std::string KeepCleanedCopy(const std::string& fileName, TSafeMemIniFile& cleaned) {
  const std::string keptCopy = fileName + kImportedSuffix;
  if (FileExists(keptCopy)) return KeepImportedFile(fileName);
  cleaned.Rename(keptCopy, false);
  cleaned.SetFileMode(StoreFileMode(ExtractFilePath(keptCopy)));
  try {
    cleaned.UpdateFile();
  } catch (const Exception&) {
    // The settings are in the database already: the file is kept as before, and the store
    // cleans it when it opens.
    return KeepImportedFile(fileName);
  }
  std::error_code ignored;
  std::filesystem::remove(fileName, ignored);
  return keptCopy;
}

// The clean-up of what killed imports left runs once per folder and process, before the store
// first uses the folder.
void RemoveAbandonedImportsOnce(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> swept;
  std::lock_guard<std::mutex> guard(lock);
  if (swept.insert(folder).second) RemoveAbandonedImports(folder);
}

}  // namespace

void SetUserConfigurationImporter(TUserConfigurationImporter importer) {
  SetHook(std::move(importer));
}

void SetImportedSecretsHandler(TImportedSecretsHandler handler) {
  SetHook(std::move(handler));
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
  RemoveAbandonedImportsOnce(ExtractFilePath(databaseFile));
  if (!FileExists(databaseFile))
    CreateSettingsDatabase(name, databaseFile);
  else
    FinishImport(name, databaseFile);
  return std::make_unique<TDISQLite3ThreadsafeIniFile>(databaseFile);
}

std::string TebIniStore::UserConfigurationFileFor(const std::string& name,
                                                  const std::string& databaseFile) {
  // The old user configuration belongs to the installation's file only.
  if (SetFileExtension(GetGlobalIniFileName(), "db3") != databaseFile) return std::string();
  return ExtractFilePath(name) + kUserConfigurationIni;
}

// A process that ended between moving the database into place and renaming the old files left
// them under their own names: they are renamed now, not imported again. A file of the same name
// that the database was not made from is left alone.
void TebIniStore::FinishImport(const std::string& name, const std::string& databaseFile) {
  for (const std::string& imported :
       {SetFileExtension(name, "ini"), UserConfigurationFileFor(name, databaseFile)}) {
    if (!imported.empty() && FileExists(imported) && RecordsImportOf(databaseFile, imported))
      KeepImportedFile(imported);
  }
}

// The database is built under a scratch name and moved into place only when every import has
// succeeded, and the old files are renamed only after that: an import that fails leaves no
// database behind, so the next start imports again instead of finding a half-filled file.
void TebIniStore::CreateSettingsDatabase(const std::string& name, const std::string& databaseFile) {
  const std::string oldIni = SetFileExtension(name, "ini");
  const bool haveOldIni = FileExists(oldIni);

  const std::string userConfiguration = UserConfigurationFileFor(name, databaseFile);
  TUserConfigurationImporter importer;
  if (!userConfiguration.empty() && FileExists(userConfiguration))
    importer = CurrentHook<TUserConfigurationImporter>();

  if (!haveOldIni && !importer) {
    TDISQLite3IniFile created(databaseFile);
    return;
  }

  // The installation's secrets are enciphered before they reach the database, in the import's
  // own transaction, and the copy kept beside it is written without them.
  TImportedSecretsHandler secrets;
  if (SetFileExtension(GetGlobalIniFileName(), "db3") == databaseFile)
    secrets = CurrentHook<TImportedSecretsHandler>();
  std::unique_ptr<TSafeMemIniFile> cleaned;
  TImportScratchFile scratch(databaseFile);
  {
    TDISQLite3IniFile created(scratch.Path());
    if (haveOldIni) {
      TMemIniFile old(oldIni);
      if (secrets) {
        cleaned = std::make_unique<TSafeMemIniFile>(oldIni);
        secrets(old, *cleaned, databaseFile);
      }
      created.Import(old);
    }
  }
  if (importer) importer(scratch.Path(), LoadFileToString(userConfiguration));
  if (haveOldIni) RecordImport(scratch.Path(), oldIni);
  if (importer) RecordImport(scratch.Path(), userConfiguration);
  if (!MoveDatabaseIntoPlace(scratch.Path(), databaseFile)) return;

  // An old file whose ".imported" name is taken stays where it is; it is never imported again,
  // since the database exists now, and is kept without secrets all the same.
  if (haveOldIni) {
    const std::string keptCopy =
        cleaned ? KeepCleanedCopy(oldIni, *cleaned) : KeepImportedFile(oldIni);
    std::lock_guard<std::mutex> guard(FImportedLock);
    FKeptUnderOwnName[databaseFile] = keptCopy == oldIni;
  }
  if (importer) KeepImportedFile(userConfiguration);
}

// The copies of imported settings beside a settings file lose their protected values whenever
// the store opens, whichever process imported them: the ".imported" copy, and an old file that
// stayed under its own name because that name was taken.
void TebIniStore::ScopeStoreMade(TebStorageInterfaceAdapter& scopeStore) {
  const std::string databaseFile = scopeStore.GetFileName();
  const std::string oldIni = SetFileExtension(databaseFile, "ini");
  const std::string copy = oldIni + kImportedSuffix;
  if (FileExists(copy)) {
    ApplyStoreFileMode(copy);
    scopeStore.SetImportedCopy(copy);
  }
  bool keptUnderOwnName = false;
  {
    std::lock_guard<std::mutex> guard(FImportedLock);
    auto found = FKeptUnderOwnName.find(databaseFile);
    keptUnderOwnName = found != FKeptUnderOwnName.end() && found->second;
  }
  if (FileExists(oldIni) && (keptUnderOwnName || RecordsImportOf(databaseFile, oldIni)))
    scopeStore.SetImportedCopy(oldIni);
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
