// The scope stores of the installation's store: adapters that turn an ini file into an IebStorage,
// check names before each change and record it in the scope's audit log (its own .csl file and the
// framework's log), protected values as "<<masked>>" and protected sections left out.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ebObserverPattern.h"
#include "core/ebStorageIntf.h"
#include "logging/ebCSDirectLog.h"
#include "logging/ebMultiLog.h"
#include "store/IniFiles.h"

namespace halyard {

class TStream;

// How protected values appear in audit records.
inline constexpr const char* kMaskedValue = "<<masked>>";
// The folder of the audit logs under the base directory.
inline constexpr const char* kConfigAuditFolder = "CONFIG_AUDIT";
// The section of a scope's audit-log sizes is this prefix and the scope name with "_" for blanks.
inline constexpr const char* kConfigAuditSectionPrefix = "CONFIG_AUDIT_";

// An IebStorage over one ini file, which it owns. Reads go straight to the file; changes are
// name-checked and, for stores that tell an audit log about themselves (IebLoggableStorage),
// recorded there. The adapter has its own protection object and observers.
class TebStorageInterfaceAdapter : public TebInterfacedObject,
                                   public virtual IebStorage,
                                   public virtual IebStorageTransaction {
 public:
  explicit TebStorageInterfaceAdapter(std::unique_ptr<TCustomIniFile> storage);
  ~TebStorageInterfaceAdapter() override;

  // IebStorage. EraseSection records a deletion for each unprotected key the section held, then
  // the section's summary; UpdateFile updates the ini file, then tells the observers.
#define HALYARD_STORAGE_OPERATION(result, name, parameters) result name parameters override;
#include "store/IebStorageOperations.def"
#undef HALYARD_STORAGE_OPERATION

  // Over the pooled settings file, its transaction; other files keep none.
  bool BeginTransaction() override;
  void EndTransaction(bool commit) override;

  // Binary values are not kept: the read gives 0 and the write records the change of nothing.
  int ReadBinaryStream(const std::string& section, const std::string& name, TStream& value);
  void WriteBinaryStream(const std::string& section, const std::string& name, TStream& value);

  // The audit log, made at the first record. A store without IebLoggableStorage raises
  // ENotSupportedException. Making the log makes the framework's log, which may itself change
  // settings: records of such changes made on the same thread wait until the log exists.
  TRef<IebLog> GetLog();
  TCustomIniFile& Storage() { return *FStorage; }

  // Adds a copy of old settings kept beside the database after an import: its protected sections
  // and keys are removed now, and again whenever protection is added to this store, so that
  // secrets do not stay in clear outside the database. A copy that cannot be cleaned is logged
  // at level 2.
  void SetImportedCopy(const std::string& fileName);

 private:
  using TRecord = std::function<void(IebLog& log)>;
  template <class Action>
  void RecordChange(const std::string& section, const std::string& key, Action&& action);
  // Sends the record to the audit log, making the log first when needed.
  void SendRecord(const TRecord& record);
  // The log, made on this call when there is none (`firstRecord`, if any, is then sent before the
  // records that came while it was made, and `sent` set); null when this thread is making it.
  TRef<IebLog> AcquireLog(const TRecord* firstRecord, bool& sent);
  void ProtectionChanged(TObject* sender);
  void RemoveProtectedFromImportedCopy();
  void RemoveProtectedFrom(const std::string& fileName);
  void WatchProtection(const TRef<IebStorageProtection>& protection, bool watch);

  std::mutex FLock;     // guards FProtection and FImportedCopies
  std::mutex FLogLock;  // guards the five log fields
  std::condition_variable FLogMade;
  TRef<IebLog> FLog;
  bool FMakingLog = false;
  std::thread::id FLogMaker;
  std::vector<TRecord> FPendingRecords;
  TRef<IebObservers> FObservers;
  TRef<IebStorageProtection> FProtection;
  std::unique_ptr<TCustomIniFile> FStorage;
  std::vector<std::string> FImportedCopies;
};

// An adapter that tells its audit log where to write and how much to keep.
class TebStorageInterfaceAdapterLoggable : public TebStorageInterfaceAdapter,
                                           public virtual IebLoggableStorage {
 public:
  using TebStorageInterfaceAdapter::TebStorageInterfaceAdapter;

  // The base directory, "CONFIG_AUDIT/", the scope name, "/", GetLogBaseName and ".csl".
  std::string GetConfigLogFileName() override;
  std::string GetScopeName() override = 0;
  // "LOGMAXPARTS" / "LOGMAXSIZE" of the scope's audit section in the global store; when unset
  // (negative), the shared store's value, else the scope's default.
  int GetConfigLogMaxParts() override;
  int GetConfigLogMaxSize() override;

  virtual int DefaultLogMaxParts() { return 2; }
  virtual int DefaultLogMaxSize() { return 1000; }
  virtual std::string GetLogBaseName() { return GetScopeName(); }

  // "CONFIG_AUDIT_" and the scope name with every blank replaced by "_".
  std::string ConfigAuditSection();

 private:
  int ReadLogSize(const char* key, int defaultValue);
};

// The global scope over the installation's settings file.
class TebGlobalStorageAdapter : public TebStorageInterfaceAdapterLoggable,
                                public virtual IebGlobalStorage {
 public:
  using TebStorageInterfaceAdapterLoggable::TebStorageInterfaceAdapterLoggable;
  std::string GetScopeName() override { return "Global Storage"; }
  int DefaultLogMaxParts() override { return 3; }
  int DefaultLogMaxSize() override { return 4000; }
};

// The user scope over the current user's settings file; its audit log is named after that file.
class TebUserStorageAdapter : public TebStorageInterfaceAdapterLoggable,
                              public virtual iebUserStorage {
 public:
  using TebStorageInterfaceAdapterLoggable::TebStorageInterfaceAdapterLoggable;
  std::string GetScopeName() override { return "User Storage"; }
  std::string GetLogBaseName() override;
};

// The counter scope; its settings live in the installation's file, its audit log apart.
class TebCounterStorageAdapter : public TebStorageInterfaceAdapterLoggable,
                                 public virtual IebCounterStorage {
 public:
  using TebStorageInterfaceAdapterLoggable::TebStorageInterfaceAdapterLoggable;
  std::string GetScopeName() override { return "Counter Storage"; }
  int DefaultLogMaxSize() override { return 500; }
};

// The state scope over a second ini file on the installation's settings file.
class TebStateStorageAdapter : public TebStorageInterfaceAdapterLoggable,
                               public virtual IebStateStorage {
 public:
  using TebStorageInterfaceAdapterLoggable::TebStorageInterfaceAdapterLoggable;
  std::string GetScopeName() override { return "State Storage"; }
};

// The .csl file of one scope's audit log: level 1, in the scope's folder under "CONFIG_AUDIT",
// with the sizes the scope reports.
class TebCSConfigLog : public TebCSLog {
 public:
  explicit TebCSConfigLog(IebLoggableStorage& loggableStorage);
  const std::string& FriendlyName() const { return FFriendlyName; }

 protected:
  void InitLogSettings() override;

 private:
  std::string FFriendlyName;
};

// A scope's audit log: the framework's log first, then the scope's own .csl file.
class TStorageAdapterMultiLog : public TMultiLog {
 public:
  explicit TStorageAdapterMultiLog(IebLoggableStorage& loggableStorage);
  TebCSConfigLog& ConfigLogFile() { return *FConfigCodeSiteLogFile; }

 private:
  TRef<TebCSConfigLog> FConfigCodeSiteLogFile;
};

}  // namespace halyard
