// Interfaces of the settings stores (implemented in lib/store): sections and keys (IebStorage) and
// its scopes, the installation's store (IebStore), brackets (ISync), form and option settings
// (IebSettings), the shared store, protection of secrets and the audit log's view of a scope.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStringList;
class IebObservers;
using TDateTime = double;

class IebStorage;

// Predicates that a protection object asks, with the store that asks (so one predicate may answer
// differently per store); true when the section, or the section/key pair, is protected.
using TIsSectionProtected = bool (*)(const std::string& section, IebStorage* storage);
using TIsSectionKeyProtected = bool (*)(const std::string& section, const std::string& name,
                                        IebStorage* storage);

// Which sections and section/key pairs of a store hold secrets. Entries and predicates are only
// ever added; the checks raise EHL7AccessException "Access Denied" for a protected one.
class IebStorageProtection : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{3B413CCB-0CB5-410C-AB71-750E2151D380}";
  virtual void CheckSectionKey(const std::string& section, const std::string& key,
                               IebStorage* storage) = 0;
  virtual void CheckSection(const std::string& section, IebStorage* storage) = 0;
  // CheckSection for each entry, first to last; the first protected one raises.
  virtual void CheckSections(const TStringList& sections, IebStorage* storage) = 0;
  virtual bool IsSectionKeyProtected(const std::string& section, const std::string& key,
                                     IebStorage* storage) = 0;
  virtual bool IsSectionProtected(const std::string& section, IebStorage* storage) = 0;
  virtual void AddProtectedSectionKey(const std::string& section, const std::string& key) = 0;
  virtual void AddSectionKeyProtectionFunc(TIsSectionKeyProtected func) = 0;
  virtual void AddProtectedSection(const std::string& section) = 0;
  virtual void AddSectionProtectionFunc(TIsSectionProtected func) = 0;
};

// One store of named sections holding named keys with text values, read and written with typed
// operations that take a default. Failures of the underlying store raise to the caller.
class IebStorage : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{799EE5C0-F7CD-11D4-88D3-0010A497C634}";

  virtual void CheckSectionKey(const std::string& section, const std::string& key) = 0;
  virtual bool IsSectionKeyProtected(const std::string& section, const std::string& key) = 0;
  virtual void CheckSection(const std::string& section) = 0;
  virtual bool IsSectionProtected(const std::string& section) = 0;
  virtual void CheckSections(const TStringList& sections) = 0;
  virtual bool SectionExists(const std::string& section) = 0;
  virtual std::string ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) = 0;
  virtual void WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) = 0;
  virtual int ReadInteger(const std::string& section, const std::string& ident,
                          int defaultValue) = 0;
  virtual void WriteInteger(const std::string& section, const std::string& ident, int value) = 0;
  virtual bool ReadBool(const std::string& section, const std::string& ident,
                        bool defaultValue) = 0;
  virtual void WriteBool(const std::string& section, const std::string& ident, bool value) = 0;
  virtual TDateTime ReadDate(const std::string& section, const std::string& name,
                             TDateTime defaultValue) = 0;
  virtual TDateTime ReadDateTime(const std::string& section, const std::string& name,
                                 TDateTime defaultValue) = 0;
  virtual double ReadFloat(const std::string& section, const std::string& name,
                           double defaultValue) = 0;
  virtual TDateTime ReadTime(const std::string& section, const std::string& name,
                             TDateTime defaultValue) = 0;
  virtual void WriteDate(const std::string& section, const std::string& name, TDateTime value) = 0;
  virtual void WriteDateTime(const std::string& section, const std::string& name,
                             TDateTime value) = 0;
  virtual void WriteFloat(const std::string& section, const std::string& name, double value) = 0;
  virtual void WriteTime(const std::string& section, const std::string& name, TDateTime value) = 0;
  // Adds the section's key names to `strings`.
  virtual void ReadSection(const std::string& section, TStringList& strings) = 0;
  virtual void ReadSections(TStringList& strings) = 0;
  // Adds one "key=value" line per key of the section.
  virtual void ReadSectionValues(const std::string& section, TStringList& strings) = 0;
  virtual void EraseSection(const std::string& section) = 0;
  virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;
  virtual std::string GetFileName() = 0;
  virtual TRef<IebObservers> GetObservers() = 0;
  virtual TRef<IebStorageProtection> GetProtection() = 0;
  virtual void SetProtection(const TRef<IebStorageProtection>& value) = 0;
  // Makes pending changes durable, then tells the observers.
  virtual void UpdateFile() = 0;
  virtual bool ValueExists(const std::string& section, const std::string& ident) = 0;
};

// The scope variants add nothing; they tell the scopes apart.
class IebGlobalStorage : public virtual IebStorage {
 public:
  static constexpr const char* kGuid = "{B25B7C31-2F8F-4665-A1EC-7C2DF19F94FF}";
};
class iebUserStorage : public virtual IebStorage {
 public:
  static constexpr const char* kGuid = "{01C54761-FA2F-11D4-88D3-0010A497C634}";
};
class IebCounterStorage : public virtual IebStorage {
 public:
  static constexpr const char* kGuid = "{4BC3F4C7-3548-4BE4-BDA6-7D00E7C2FB7E}";
};
class IebStateStorage : public virtual IebStorage {
 public:
  static constexpr const char* kGuid = "{778041C9-68EF-4225-9510-DD573BB60739}";
};

// The machine-wide shared store.
class IebSharedStorage : public virtual IebStorage {
 public:
  static constexpr const char* kGuid = "{47C2A636-662A-4F49-84CB-A6915D49C789}";
  // Adds to `strings` the names found below the sub-section `subSection`, as each store defines
  // it (sections named `subSection` + "\" + name in a settings file, subkeys in the key store).
  virtual void ReadSubSections(const std::string& subSection, TStringList& strings) = 0;
};

// A store whose changes can be made together: all of them, or none.
class IebStorageTransaction : public virtual IInterface {
 public:
  // Opens (or nests) a transaction for this thread's changes; false when the store keeps none,
  // its changes then taking effect one by one.
  virtual bool BeginTransaction() = 0;
  // Commits (`commit`) or rolls back what the matching BeginTransaction opened.
  virtual void EndTransaction(bool commit) = 0;
};

// Read and write brackets around groups of settings reads and writes.
class ISync : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F8AC5101-68A6-11D5-88D7-009A4FC1010B}";
  virtual void BeginRead() = 0;
  virtual void BeginWrite() = 0;
  virtual void EndRead() = 0;
  virtual void EndWrite() = 0;
};

// Size and position of forms and small option values kept in the user scope.
class IebSettings : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{02D0B2C1-C404-11D1-9376-0080C7ABAE92}";
  virtual bool RestoreForm(TComponent& form) = 0;
  virtual void GetGlobalStrings(TStringList& list, bool includeProtectedItems) = 0;
  virtual int RetrieveComponentSetting(TComponent& comp) = 0;
  virtual int RetrieveInteger(const std::string& key) = 0;
  virtual std::string RetrieveString(const std::string& key) = 0;
  virtual bool RetrieveBoolean(const std::string& key, bool defaultValue) = 0;
  virtual void SaveComponentSetting(TComponent& comp, int setting) = 0;
  virtual void SaveForm(TComponent& form) = 0;
  virtual void SaveInteger(const std::string& key, int value) = 0;
  virtual void SaveString(const std::string& key, const std::string& value) = 0;
  virtual void SaveBoolean(const std::string& key, bool value) = 0;
};

enum class TebStoragetype { stUser = 0, stGlobal = 1 };

// What a scope store tells its configuration audit log.
class IebLoggableStorage : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9079D689-87AF-4C10-BD9F-050453577A42}";
  // Full path of the scope's audit log file.
  virtual std::string GetConfigLogFileName() = 0;
  // The audit name of the scope ("Global Storage" ...).
  virtual std::string GetScopeName() = 0;
  // How many log files the audit log keeps.
  virtual int GetConfigLogMaxParts() = 0;
  // Size limit of one audit log file, in kilobytes.
  virtual int GetConfigLogMaxSize() = 0;
};

// The installation's settings store: one store per scope, file names, brackets and Reload.
class IebStore : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{76E37EA1-F9E3-11D4-88D3-0010A497C634}";
  virtual void SetStorageType(TebStoragetype value) = 0;
  virtual TebStoragetype GetStorageType() = 0;
  virtual TRef<IebSettings> Settings() = 0;
  virtual std::string Globalfilename() = 0;
  virtual std::string UserFilename() = 0;
  virtual TRef<iebUserStorage> UserStore() = 0;
  virtual TRef<IebGlobalStorage> GlobalStore() = 0;
  virtual TRef<IebCounterStorage> CounterStore() = 0;
  virtual void BeginRead() = 0;
  virtual void EndRead() = 0;
  virtual void BeginWrite() = 0;
  virtual void EndWrite() = 0;
  virtual void Reload() = 0;
  virtual TRef<IebStateStorage> StateStore() = 0;
};

// The scopes a settings link names.
enum class TSettingsLink { slGlobal, slUser, slState, slShared };

// The settings links of a framework or of an installation's store as plain pointers, for the
// configuration objects' reads, which would otherwise take a lock and two reference counts per
// link on every call (shared cache lines once several threads read). A pointer handed out stays
// valid while its owner lives; null: the link is not made (yet), ask the ordinary accessor.
class IebSettingsLinks {
 public:
  virtual ISync* BorrowedStorageSync() = 0;
  virtual IebStorage* BorrowedStorage(TSettingsLink link) = 0;

 protected:
  ~IebSettingsLinks() = default;
};

}  // namespace halyard
