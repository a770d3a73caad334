// The scope stores of the installation's store and their configuration audit logs.
#include "store/ebStorageAdapters.h"

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "platform/Paths.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebIniFiles.h"
#include "store/ebStorageBase.h"
#include "store/ebStorageProtection.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr int kAuditLevel = 1;
constexpr const char* kRecordMessage = "%s [%s] %s";
constexpr const char* kCreationValue = "+\"%s\"";
constexpr const char* kChangeValue = "+\"%s\", -\"%s\"";
constexpr const char* kDeletionValue = "-\"%s\"";
constexpr const char* kSectionSummaryMessage = "%s [%s] section deleted. Previous config";
constexpr const char* kLineBreak = "\r\n";

std::string AuditFolder(const std::string& scopeName) {
  return Framework()->Base_Directory() + kConfigAuditFolder + PathDelim + scopeName + PathDelim;
}

constexpr const char* kCopyNotCleaned =
    "Protected settings could not be removed from the imported copy";

}  // namespace

TebStorageInterfaceAdapter::TebStorageInterfaceAdapter(std::unique_ptr<TCustomIniFile> storage)
    : FObservers(MakeRef<TebObservers>()),
      FProtection(MakeRef<TebStorageProtection>()),
      FStorage(std::move(storage)) {}

TebStorageInterfaceAdapter::~TebStorageInterfaceAdapter() {
  if (!FImportedCopies.empty()) WatchProtection(FProtection, false);
}

std::string TebStorageInterfaceAdapter::GetFileName() {
  return FStorage->FileName();
}

TRef<IebObservers> TebStorageInterfaceAdapter::GetObservers() {
  return FObservers;
}

// ---------------------------------------------------------------------------------------------
// Protection

TRef<IebStorageProtection> TebStorageInterfaceAdapter::GetProtection() {
  std::lock_guard<std::mutex> guard(FLock);
  return FProtection;
}

void TebStorageInterfaceAdapter::SetProtection(const TRef<IebStorageProtection>& value) {
  TRef<IebStorageProtection> old;
  bool watching;
  {
    std::lock_guard<std::mutex> guard(FLock);
    old = FProtection;
    FProtection = value;
    watching = !FImportedCopies.empty();
  }
  if (watching) {
    WatchProtection(old, false);
    WatchProtection(value, true);
    RemoveProtectedFromImportedCopy();
  }
}

void TebStorageInterfaceAdapter::CheckSectionKey(const std::string& section,
                                                 const std::string& key) {
  if (TRef<IebStorageProtection> protection = GetProtection())
    protection->CheckSectionKey(section, key, this);
}

bool TebStorageInterfaceAdapter::IsSectionKeyProtected(const std::string& section,
                                                       const std::string& key) {
  TRef<IebStorageProtection> protection = GetProtection();
  return protection && protection->IsSectionKeyProtected(section, key, this);
}

void TebStorageInterfaceAdapter::CheckSection(const std::string& section) {
  if (TRef<IebStorageProtection> protection = GetProtection())
    protection->CheckSection(section, this);
}

bool TebStorageInterfaceAdapter::IsSectionProtected(const std::string& section) {
  TRef<IebStorageProtection> protection = GetProtection();
  return protection && protection->IsSectionProtected(section, this);
}

void TebStorageInterfaceAdapter::CheckSections(const TStringList& sections) {
  if (TRef<IebStorageProtection> protection = GetProtection())
    protection->CheckSections(sections, this);
}

// ---------------------------------------------------------------------------------------------
// Reads

bool TebStorageInterfaceAdapter::SectionExists(const std::string& section) {
  return FStorage->SectionExists(section);
}

std::string TebStorageInterfaceAdapter::ReadString(const std::string& section,
                                                   const std::string& ident,
                                                   const std::string& defaultValue) {
  return FStorage->ReadString(section, ident, defaultValue);
}

int TebStorageInterfaceAdapter::ReadInteger(const std::string& section, const std::string& ident,
                                            int defaultValue) {
  return FStorage->ReadInteger(section, ident, defaultValue);
}

bool TebStorageInterfaceAdapter::ReadBool(const std::string& section, const std::string& ident,
                                          bool defaultValue) {
  return FStorage->ReadBool(section, ident, defaultValue);
}

TDateTime TebStorageInterfaceAdapter::ReadDate(const std::string& section, const std::string& name,
                                               TDateTime defaultValue) {
  return FStorage->ReadDate(section, name, defaultValue);
}

TDateTime TebStorageInterfaceAdapter::ReadDateTime(const std::string& section,
                                                   const std::string& name,
                                                   TDateTime defaultValue) {
  return FStorage->ReadDateTime(section, name, defaultValue);
}

double TebStorageInterfaceAdapter::ReadFloat(const std::string& section, const std::string& name,
                                             double defaultValue) {
  return FStorage->ReadFloat(section, name, defaultValue);
}

TDateTime TebStorageInterfaceAdapter::ReadTime(const std::string& section, const std::string& name,
                                               TDateTime defaultValue) {
  return FStorage->ReadTime(section, name, defaultValue);
}

void TebStorageInterfaceAdapter::ReadSection(const std::string& section, TStringList& strings) {
  FStorage->ReadSection(section, strings);
}

void TebStorageInterfaceAdapter::ReadSections(TStringList& strings) {
  FStorage->ReadSections(strings);
}

void TebStorageInterfaceAdapter::ReadSectionValues(const std::string& section,
                                                   TStringList& strings) {
  FStorage->ReadSectionValues(section, strings);
}

bool TebStorageInterfaceAdapter::ValueExists(const std::string& section, const std::string& ident) {
  return FStorage->ValueExists(section, ident);
}

int TebStorageInterfaceAdapter::ReadBinaryStream(const std::string&, const std::string&, TStream&) {
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Changes

template <class Action>
void TebStorageInterfaceAdapter::RecordChange(const std::string& section, const std::string& key,
                                              Action&& action) {
  auto* loggable = dynamic_cast<IebLoggableStorage*>(this);
  bool keyProtected = false;
  bool logging = false;
  if (loggable) {
    logging = !IsSectionProtected(section);
    keyProtected = IsSectionKeyProtected(section, key);
  }
  if (!logging) {
    action();
    return;
  }

  const bool existed = FStorage->ValueExists(section, key);
  std::string oldValue;
  std::string realOldValue;
  if (existed) {
    oldValue = FStorage->ReadString(section, key, "");
    if (keyProtected && !oldValue.empty()) {
      realOldValue = oldValue;
      oldValue = kMaskedValue;
    }
  }

  action();

  const std::string scope = loggable->GetScopeName();
  if (FStorage->ValueExists(section, key)) {
    std::string newValue = FStorage->ReadString(section, key, "");
    bool secretChanged = false;
    if (keyProtected && !newValue.empty()) {
      secretChanged = realOldValue != newValue;
      newValue = kMaskedValue;
    }
    if (existed) {
      if (newValue != oldValue || secretChanged)
        SendRecord([=](IebLog& log) {
          log.SendString(kAuditLevel, kRecordMessage, {scope, section, key}, kChangeValue,
                         {newValue, oldValue});
        });
    } else {
      SendRecord([=](IebLog& log) {
        log.SendString(kAuditLevel, kRecordMessage, {scope, section, key}, kCreationValue,
                       {newValue});
      });
    }
  } else {
    SendRecord([=](IebLog& log) {
      log.SendString(kAuditLevel, kRecordMessage, {scope, section, key}, kDeletionValue,
                     {oldValue});
    });
  }
}

void TebStorageInterfaceAdapter::WriteString(const std::string& section, const std::string& ident,
                                             const std::string& value) {
  ValidateSection(section);
  ValidateKey(ident);
  ValidateValue(value);
  RecordChange(section, ident, [&] { FStorage->WriteString(section, ident, value); });
}

void TebStorageInterfaceAdapter::WriteInteger(const std::string& section, const std::string& ident,
                                              int value) {
  ValidateSection(section);
  ValidateKey(ident);
  RecordChange(section, ident, [&] { FStorage->WriteInteger(section, ident, value); });
}

void TebStorageInterfaceAdapter::WriteBool(const std::string& section, const std::string& ident,
                                           bool value) {
  ValidateSection(section);
  ValidateKey(ident);
  RecordChange(section, ident, [&] { FStorage->WriteBool(section, ident, value); });
}

void TebStorageInterfaceAdapter::WriteDate(const std::string& section, const std::string& name,
                                           TDateTime value) {
  ValidateSection(section);
  ValidateKey(name);
  RecordChange(section, name, [&] { FStorage->WriteDate(section, name, value); });
}

void TebStorageInterfaceAdapter::WriteDateTime(const std::string& section, const std::string& name,
                                               TDateTime value) {
  ValidateSection(section);
  ValidateKey(name);
  RecordChange(section, name, [&] { FStorage->WriteDateTime(section, name, value); });
}

void TebStorageInterfaceAdapter::WriteFloat(const std::string& section, const std::string& name,
                                            double value) {
  ValidateSection(section);
  ValidateKey(name);
  RecordChange(section, name, [&] { FStorage->WriteFloat(section, name, value); });
}

void TebStorageInterfaceAdapter::WriteTime(const std::string& section, const std::string& name,
                                           TDateTime value) {
  ValidateSection(section);
  ValidateKey(name);
  RecordChange(section, name, [&] { FStorage->WriteTime(section, name, value); });
}

void TebStorageInterfaceAdapter::DeleteKey(const std::string& section, const std::string& ident) {
  ValidateSection(section);
  ValidateKey(ident);
  RecordChange(section, ident, [&] { FStorage->DeleteKey(section, ident); });
}

void TebStorageInterfaceAdapter::WriteBinaryStream(const std::string& section,
                                                   const std::string& name, TStream&) {
  ValidateSection(section);
  ValidateKey(name);
  RecordChange(section, name, [] {});
}

void TebStorageInterfaceAdapter::EraseSection(const std::string& section) {
  ValidateSection(section);
  auto* loggable = dynamic_cast<IebLoggableStorage*>(this);
  const bool logging = loggable && !IsSectionProtected(section);
  bool existed = false;
  TStringList lines;
  if (logging) {
    existed = FStorage->SectionExists(section);
    if (existed) {
      FStorage->ReadSectionValues(section, lines);
      for (int index = lines.Count() - 1; index >= 0; --index)
        if (IsSectionKeyProtected(section, lines.Names(index))) lines.Delete(index);
    }
  }

  FStorage->EraseSection(section);

  if (!logging || !existed) return;
  const std::string scope = loggable->GetScopeName();
  std::string summary = std::string(kLineBreak) + "[" + section + "]" + kLineBreak;
  for (int index = 0; index < lines.Count(); ++index) {
    const std::string key = lines.Names(index);
    const std::string value = lines.ValueFromIndex(index);
    SendRecord([=](IebLog& log) {
      log.SendString(kAuditLevel, kRecordMessage, {scope, section, key}, kDeletionValue, {value});
    });
    summary += lines[index] + kLineBreak;
  }
  SendRecord([=](IebLog& log) {
    log.SendString(kAuditLevel, kSectionSummaryMessage, {scope, section}, summary);
  });
}

bool TebStorageInterfaceAdapter::BeginTransaction() {
  auto* file = dynamic_cast<TDISQLite3ThreadsafeIniFile*>(FStorage.get());
  if (!file) return false;
  file->BeginTransaction();
  return true;
}

void TebStorageInterfaceAdapter::EndTransaction(bool commit) {
  if (auto* file = dynamic_cast<TDISQLite3ThreadsafeIniFile*>(FStorage.get()))
    file->EndTransaction(commit);
}

void TebStorageInterfaceAdapter::UpdateFile() {
  FStorage->UpdateFile();
  if (FObservers) FObservers->Notify();
}

// ---------------------------------------------------------------------------------------------
// Audit log

TRef<IebLog> TebStorageInterfaceAdapter::GetLog() {
  bool sent = false;
  TRef<IebLog> log = AcquireLog(nullptr, sent);
  if (!log) throw ENotSupportedException("The audit log of " + MyClassname() + " is being made");
  return log;
}

TRef<IebLog> TebStorageInterfaceAdapter::AcquireLog(const TRecord* firstRecord, bool& sent) {
  {
    std::unique_lock<std::mutex> guard(FLogLock);
    for (;;) {
      if (FLog) return FLog;
      if (!FMakingLog) break;
      if (FLogMaker == std::this_thread::get_id()) return nullptr;
      FLogMade.wait(guard);
    }
    FMakingLog = true;
    FLogMaker = std::this_thread::get_id();
  }
  // Made outside the lock: the framework's log, made with it, may change settings of this store.
  TRef<IebLog> made;
  try {
    auto* loggable = dynamic_cast<IebLoggableStorage*>(this);
    if (!loggable)
      throw ENotSupportedException(MyClassname() + " does not keep a configuration audit log");
    made = MakeRef<TStorageAdapterMultiLog>(*loggable);
  } catch (...) {
    std::lock_guard<std::mutex> guard(FLogLock);
    FMakingLog = false;
    FPendingRecords.clear();
    FLogMade.notify_all();
    throw;
  }
  std::vector<TRecord> pending;
  {
    std::lock_guard<std::mutex> guard(FLogLock);
    FLog = made;
    FMakingLog = false;
    pending.swap(FPendingRecords);
  }
  FLogMade.notify_all();
  // The change that asked for the log came before those made while the log was being made.
  if (firstRecord) {
    (*firstRecord)(*made);
    sent = true;
  }
  for (const TRecord& record : pending) record(*made);
  return made;
}

void TebStorageInterfaceAdapter::SendRecord(const TRecord& record) {
  TRef<IebLog> log;
  {
    std::lock_guard<std::mutex> guard(FLogLock);
    log = FLog;
  }
  if (!log) {
    bool sent = false;
    log = AcquireLog(&record, sent);
    if (sent) return;
    if (!log) {
      // This thread is making the log: the record follows once the log exists.
      std::lock_guard<std::mutex> guard(FLogLock);
      FPendingRecords.push_back(record);
      return;
    }
  }
  record(*log);
}

// ---------------------------------------------------------------------------------------------
// Copies of imported settings

void TebStorageInterfaceAdapter::SetImportedCopy(const std::string& fileName) {
  TRef<IebStorageProtection> protection;
  bool firstCopy = false;
  {
    std::lock_guard<std::mutex> guard(FLock);
    for (const std::string& copy : FImportedCopies)
      if (copy == fileName) return;
    firstCopy = FImportedCopies.empty();
    FImportedCopies.push_back(fileName);
    protection = FProtection;
  }
  if (firstCopy) WatchProtection(protection, true);
  RemoveProtectedFromImportedCopy();
}

void TebStorageInterfaceAdapter::WatchProtection(const TRef<IebStorageProtection>& protection,
                                                 bool watch) {
  TRef<TebStorageProtection> observed = Supports<TebStorageProtection>(protection);
  if (!observed) return;
  TObserverEvent event = MakeObserverEvent<&TebStorageInterfaceAdapter::ProtectionChanged>(this);
  if (watch)
    observed->ChangeObservers()->Add(event);
  else
    observed->ChangeObservers()->Remove(event);
}

void TebStorageInterfaceAdapter::ProtectionChanged(TObject*) {
  RemoveProtectedFromImportedCopy();
}

void TebStorageInterfaceAdapter::RemoveProtectedFromImportedCopy() {
  std::vector<std::string> fileNames;
  {
    std::lock_guard<std::mutex> guard(FLock);
    fileNames = FImportedCopies;
  }
  for (const std::string& fileName : fileNames) RemoveProtectedFrom(fileName);
}

// The settings are in the database already; the copy is only kept for reference, so a copy that
// cannot be read or written does not fail the caller. It may still hold secrets in clear,
// though, which the log must say.
void TebStorageInterfaceAdapter::RemoveProtectedFrom(const std::string& fileName) {
  try {
    if (!FileExists(fileName)) return;
    TRef<IebStorageProtection> protection = GetProtection();
    if (!protection) return;
    TSafeMemIniFile copy(fileName);
    if (RemoveProtectedEntries(copy, *protection, this)) copy.UpdateFile();
  } catch (const Exception& e) {
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = Framework()->Log())
        log->SendString(llError, kCopyNotCleaned, fileName + ": " + e.Message());
    });
  }
}

// ---------------------------------------------------------------------------------------------

std::string TebStorageInterfaceAdapterLoggable::GetConfigLogFileName() {
  return AuditFolder(GetScopeName()) + GetLogBaseName() + ".csl";
}

std::string TebStorageInterfaceAdapterLoggable::ConfigAuditSection() {
  return kConfigAuditSectionPrefix + StringReplace(GetScopeName(), " ", "_", rfReplaceAll);
}

int TebStorageInterfaceAdapterLoggable::ReadLogSize(const char* key, int defaultValue) {
  TSyncBracket bracket(Framework()->StorageSync(), false);
  const std::string section = ConfigAuditSection();
  int result = Framework()->GlobalStorage()->ReadInteger(section, key, -1);
  if (result < 0) {
    // Until a shared store is installed there is no machine-wide value to fall back on.
    if (Registrar().HaveObject("IebSharedStorage", "ANY"))
      result = Framework()->SharedStorage()->ReadInteger(section, key, defaultValue);
    else
      result = defaultValue;
  }
  return result;
}

int TebStorageInterfaceAdapterLoggable::GetConfigLogMaxParts() {
  return ReadLogSize("LOGMAXPARTS", DefaultLogMaxParts());
}

int TebStorageInterfaceAdapterLoggable::GetConfigLogMaxSize() {
  return ReadLogSize("LOGMAXSIZE", DefaultLogMaxSize());
}

std::string TebUserStorageAdapter::GetLogBaseName() {
  return ExtractFileNameWithoutExt(GetFileName());
}

// ---------------------------------------------------------------------------------------------

TebCSConfigLog::TebCSConfigLog(IebLoggableStorage& loggableStorage) : TebCSLog(TDeferredInit{}) {
  FFriendlyName = loggableStorage.GetScopeName();
  SetLogFileName(loggableStorage.GetConfigLogFileName());
  SetMaxLogSize(static_cast<std::uint32_t>(loggableStorage.GetConfigLogMaxSize()));
  SetMaxLogParts(static_cast<std::uint32_t>(loggableStorage.GetConfigLogMaxParts()));
  Initialize(false);
}

void TebCSConfigLog::InitLogSettings() {
  TSyncBracket bracket(Supports<ISync>(Framework()->Store()), false);
  SetLogLevel(kAuditLevel);
  SetLogFileName(AuditFolder(FFriendlyName) + ExtractFileNameWithoutExt(LogFileName()) + ".csl");
}

TStorageAdapterMultiLog::TStorageAdapterMultiLog(IebLoggableStorage& loggableStorage) {
  if (TRef<IebLog> frameworkLog = Framework()->Log()) AddLogger(frameworkLog);
  FConfigCodeSiteLogFile = MakeRef<TebCSConfigLog>(loggableStorage);
  AddLogger(FConfigCodeSiteLogFile);
}

}  // namespace halyard
