// The shared settings files.
#include "store/ebSharedSQLiteStores.h"

#include <typeinfo>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebObserverPattern.h"
#include "platform/KeyStore.h"
#include "platform/Paths.h"
#include "store/DISQLite3IniFile.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/StoreFiles.h"
#include "store/ebStorageProtection.h"
#include "util/ebCmdLine.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kSharedExtension = "mshared.db3";
constexpr const char* kOldSharedExtension = "srv";
constexpr const char* kSharedImportedSuffix = ".imported";
constexpr const char* kCommonFilePrefix = "QD_MobileSharedStore";

void Log(int level, const std::string& message, const std::string& value = std::string()) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(level, message, value);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string GetCommonDir() {
  const std::string configured =
      TKeyStore(krLocalMachine).ReadString(kCommonDirKey, kCommonDirValue, std::string());
  if (Trim(configured).empty()) return kDefaultCommonDir;
  return configured;
}

void AddSubSectionNames(const std::string& prefix, const TStringList& sections,
                        TStringList& strings) {
  if (prefix.empty()) return;
  const bool endsWithSeparator = IsSeparator(prefix.back());
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string& name = sections[i];
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::size_t cut = prefix.size();
    if (!endsWithSeparator) {
      if (name.size() <= cut || !IsSeparator(name[cut])) continue;
      ++cut;
    }
    if (cut < name.size()) strings.Add(name.substr(cut));
  }
}

// ---------------------------------------------------------------------------------------------
// TSharedSQLiteStoreBase

TSharedSQLiteStoreBase::TSharedSQLiteStoreBase() = default;
TSharedSQLiteStoreBase::~TSharedSQLiteStoreBase() = default;

void TSharedSQLiteStoreBase::Construct() {
  Log(4, "Constructing " + ClassNameOf(typeid(*this)));
  FObservers = MakeRef<TebObservers>();
  InitDBFilename();
  Log(4, "Filename = " + FDBFilename);
  ConvertOldSharedStoreToNew();
  TebCustomIniFileClass iniFileClass = [](const std::string& fileName) {
    return std::unique_ptr<TebCustomIniFile>(
        std::make_unique<TDISQLite3ThreadsafeIniFile>(fileName));
  };
  GetIniFileClass(iniFileClass);
  FDb = iniFileClass(FDBFilename);
  FProtection = MakeRef<TebStorageProtection>();
}

template <class Action>
auto TSharedSQLiteStoreBase::Locked(Action&& action) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  return action(*FDb);
}

bool TSharedSQLiteStoreBase::IsStub() {
  return Locked([](TebCustomIniFile& db) { return dynamic_cast<TStubIniFile*>(&db) != nullptr; });
}

bool TSharedSQLiteStoreBase::SectionExists(const std::string& section) {
  return Locked([&](TebCustomIniFile& db) { return db.SectionExists(section); });
}
std::string TSharedSQLiteStoreBase::ReadString(const std::string& section,
                                               const std::string& ident,
                                               const std::string& defaultValue) {
  return Locked([&](TebCustomIniFile& db) { return db.ReadString(section, ident, defaultValue); });
}
void TSharedSQLiteStoreBase::WriteString(const std::string& section, const std::string& ident,
                                         const std::string& value) {
  Locked([&](TebCustomIniFile& db) { db.WriteString(section, ident, value); });
}
int TSharedSQLiteStoreBase::ReadInteger(const std::string& section, const std::string& ident,
                                        int defaultValue) {
  return Locked([&](TebCustomIniFile& db) { return db.ReadInteger(section, ident, defaultValue); });
}
void TSharedSQLiteStoreBase::WriteInteger(const std::string& section, const std::string& ident,
                                          int value) {
  Locked([&](TebCustomIniFile& db) { db.WriteInteger(section, ident, value); });
}
bool TSharedSQLiteStoreBase::ReadBool(const std::string& section, const std::string& ident,
                                      bool defaultValue) {
  return Locked([&](TebCustomIniFile& db) { return db.ReadBool(section, ident, defaultValue); });
}
void TSharedSQLiteStoreBase::WriteBool(const std::string& section, const std::string& ident,
                                       bool value) {
  Locked([&](TebCustomIniFile& db) { db.WriteBool(section, ident, value); });
}
TDateTime TSharedSQLiteStoreBase::ReadDate(const std::string& section, const std::string& name,
                                           TDateTime defaultValue) {
  return Locked([&](TebCustomIniFile& db) { return db.ReadDate(section, name, defaultValue); });
}
TDateTime TSharedSQLiteStoreBase::ReadDateTime(const std::string& section, const std::string& name,
                                               TDateTime defaultValue) {
  return Locked([&](TebCustomIniFile& db) { return db.ReadDateTime(section, name, defaultValue); });
}
double TSharedSQLiteStoreBase::ReadFloat(const std::string& section, const std::string& name,
                                         double defaultValue) {
  return Locked([&](TebCustomIniFile& db) { return db.ReadFloat(section, name, defaultValue); });
}
TDateTime TSharedSQLiteStoreBase::ReadTime(const std::string& section, const std::string& name,
                                           TDateTime defaultValue) {
  return Locked([&](TebCustomIniFile& db) { return db.ReadTime(section, name, defaultValue); });
}
void TSharedSQLiteStoreBase::WriteDate(const std::string& section, const std::string& name,
                                       TDateTime value) {
  Locked([&](TebCustomIniFile& db) { db.WriteDate(section, name, value); });
}
void TSharedSQLiteStoreBase::WriteDateTime(const std::string& section, const std::string& name,
                                           TDateTime value) {
  Locked([&](TebCustomIniFile& db) { db.WriteDateTime(section, name, value); });
}
void TSharedSQLiteStoreBase::WriteFloat(const std::string& section, const std::string& name,
                                        double value) {
  Locked([&](TebCustomIniFile& db) { db.WriteFloat(section, name, value); });
}
void TSharedSQLiteStoreBase::WriteTime(const std::string& section, const std::string& name,
                                       TDateTime value) {
  Locked([&](TebCustomIniFile& db) { db.WriteTime(section, name, value); });
}
void TSharedSQLiteStoreBase::ReadSection(const std::string& section, TStringList& strings) {
  strings.BeginUpdate();
  try {
    Locked([&](TebCustomIniFile& db) { db.ReadSection(section, strings); });
  } catch (...) {
    strings.EndUpdate();
    throw;
  }
  strings.EndUpdate();
}
void TSharedSQLiteStoreBase::ReadSections(TStringList& strings) {
  strings.BeginUpdate();
  try {
    Locked([&](TebCustomIniFile& db) { db.ReadSections(strings); });
  } catch (...) {
    strings.EndUpdate();
    throw;
  }
  strings.EndUpdate();
}
void TSharedSQLiteStoreBase::ReadSectionValues(const std::string& section, TStringList& strings) {
  Locked([&](TebCustomIniFile& db) { db.ReadSectionValues(section, strings); });
}
void TSharedSQLiteStoreBase::EraseSection(const std::string& section) {
  Locked([&](TebCustomIniFile& db) { db.EraseSection(section); });
}
void TSharedSQLiteStoreBase::DeleteKey(const std::string& section, const std::string& ident) {
  Locked([&](TebCustomIniFile& db) { db.DeleteKey(section, ident); });
}
bool TSharedSQLiteStoreBase::ValueExists(const std::string& section, const std::string& ident) {
  return Locked([&](TebCustomIniFile& db) { return db.ValueExists(section, ident); });
}
void TSharedSQLiteStoreBase::UpdateFile() { FObservers->Notify(); }

void TSharedSQLiteStoreBase::ReadSubSections(const std::string& subSection, TStringList& strings) {
  if (subSection.empty()) return;
  TStringList sections;
  Locked([&](TebCustomIniFile& db) { db.ReadSections(sections); });
  AddSubSectionNames(subSection, sections, strings);
}

TRef<IebStorageProtection> TSharedSQLiteStoreBase::GetProtection() {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  return FProtection;
}
void TSharedSQLiteStoreBase::SetProtection(const TRef<IebStorageProtection>& value) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  FProtection = value;
}
void TSharedSQLiteStoreBase::CheckSectionKey(const std::string& section, const std::string& key) {
  GetProtection()->CheckSectionKey(section, key, this);
}
bool TSharedSQLiteStoreBase::IsSectionKeyProtected(const std::string& section,
                                                   const std::string& key) {
  return GetProtection()->IsSectionKeyProtected(section, key, this);
}
void TSharedSQLiteStoreBase::CheckSection(const std::string& section) {
  GetProtection()->CheckSection(section, this);
}
bool TSharedSQLiteStoreBase::IsSectionProtected(const std::string& section) {
  return GetProtection()->IsSectionProtected(section, this);
}
void TSharedSQLiteStoreBase::CheckSections(const TStringList& sections) {
  GetProtection()->CheckSections(sections, this);
}

// ---------------------------------------------------------------------------------------------
// The program's shared file

TMobileSharedSQLiteStore::TMobileSharedSQLiteStore() { Construct(); }

void TMobileSharedSQLiteStore::InitDBFilename() {
  std::string base;
  if (!GetTargetSwitch(base)) base = Framework()->Base_Directory() + ExecutableName();
  FOldSrvIniFileName = SetFileExtension(base, kOldSharedExtension);
  FDBFilename = SetFileExtension(base, kSharedExtension);
}

void TMobileSharedSQLiteStore::ConvertOldSharedStoreToNew() {
  if (!FileExists(FDBFilename)) ImportSrvFileSharedStore();
}

// Without an old file the database is simply made. With one, it is built under a scratch name in
// one transaction and moved into place; the old file is renamed only after that, so an import
// that fails leaves neither a half-filled database nor a renamed old file behind.
void TMobileSharedSQLiteStore::ImportSrvFileSharedStore() {
  ForceDirectories(ExtractFilePath(FDBFilename));
  if (!FileExists(FOldSrvIniFileName)) {
    Log(4, "TDISQLite3IniFile.Create(" + FDBFilename + ")");
    TDISQLite3IniFile created(FDBFilename);
    return;
  }
  TImportScratchFile scratch(FDBFilename);
  {
    Log(4, "TDISQLite3IniFile.Create(" + scratch.Path() + ")");
    TDISQLite3IniFile created(scratch.Path());
    Log(4, "TSafeMemIniFile.Create(" + FOldSrvIniFileName + ")");
    TSafeMemIniFile old(FOldSrvIniFileName);
    Log(4, "Import");
    std::lock_guard<std::recursive_mutex> guard(FCS);
    created.Import(old);
  }
  if (!MoveDatabaseIntoPlace(scratch.Path(), FDBFilename)) return;
  // A failed rename is ignored: the database exists now, so the old file is never imported again.
  RenameNoReplace(FOldSrvIniFileName, FOldSrvIniFileName + kSharedImportedSuffix);
}

// ---------------------------------------------------------------------------------------------
// The common folder's files

void TOptionalStore::GetIniFileClass(TebCustomIniFileClass& iniFileClass) {
  if (HasCmdLineSwitch(kUseCommonMobileSharedStoresSwitch) || FileExists(FDBFilename)) return;
  iniFileClass = [](const std::string& fileName) {
    return std::unique_ptr<TebCustomIniFile>(std::make_unique<TStubIniFile>(fileName));
  };
  Log(3, FDBFilename + " does not exist so stub store in use. ",
      std::string("To force creation of this file use -") + kUseCommonMobileSharedStoresSwitch +
          " startup parameter ");
}

TMobileSharedSQLiteStoreDefaults::TMobileSharedSQLiteStoreDefaults() { Construct(); }

void TMobileSharedSQLiteStoreDefaults::InitDBFilename() {
  FDBFilename = IncludeTrailingPathDelimiter(GetCommonDir()) + kCommonFilePrefix + ".Defaults.db3";
}

TMobileSharedSQLiteStoreOverrides::TMobileSharedSQLiteStoreOverrides() { Construct(); }

void TMobileSharedSQLiteStoreOverrides::InitDBFilename() {
  FDBFilename = IncludeTrailingPathDelimiter(GetCommonDir()) + kCommonFilePrefix + ".Overrides.db3";
}

std::string TSharedSQLiteStoreBase::GetFileName() { return FDBFilename; }
TRef<IebObservers> TSharedSQLiteStoreBase::GetObservers() { return FObservers; }

}  // namespace halyard
