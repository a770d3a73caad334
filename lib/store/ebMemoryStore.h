// The installation's settings store kept in memory: the stand-in that serves the framework until
// the SQLite-backed stores replace it behind the same interfaces.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/StrCase.h"
#include "core/ebStorageIntf.h"

namespace halyard {

// One store of sections and keys in memory. Sections and keys compare without regard to case and
// keep the spelling of their first write; values keep the class library's ini conventions
// (Booleans "1"/"0", integers decimal or "0x" hexadecimal).
class TebMemoryStorage : public TebInterfacedObject, public virtual IebStorage {
 public:
  explicit TebMemoryStorage(std::string fileName = std::string());

  void CheckSectionKey(const std::string& section, const std::string& key) override;
  bool IsSectionKeyProtected(const std::string& section, const std::string& key) override;
  void CheckSection(const std::string& section) override;
  bool IsSectionProtected(const std::string& section) override;
  void CheckSections(const TStringList& sections) override;
  bool SectionExists(const std::string& section) override;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) override;
  void WriteBool(const std::string& section, const std::string& ident, bool value) override;
  TDateTime ReadDate(const std::string& section, const std::string& name,
                     TDateTime defaultValue) override;
  TDateTime ReadDateTime(const std::string& section, const std::string& name,
                         TDateTime defaultValue) override;
  double ReadFloat(const std::string& section, const std::string& name,
                   double defaultValue) override;
  TDateTime ReadTime(const std::string& section, const std::string& name,
                     TDateTime defaultValue) override;
  void WriteDate(const std::string& section, const std::string& name, TDateTime value) override;
  void WriteDateTime(const std::string& section, const std::string& name, TDateTime value) override;
  void WriteFloat(const std::string& section, const std::string& name, double value) override;
  void WriteTime(const std::string& section, const std::string& name, TDateTime value) override;
  void ReadSection(const std::string& section, TStringList& strings) override;
  void ReadSections(TStringList& strings) override;
  void ReadSectionValues(const std::string& section, TStringList& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
  std::string GetFileName() override { return FFileName; }
  TRef<IebObservers> GetObservers() override;
  TRef<IebStorageProtection> GetProtection() override;
  void SetProtection(const TRef<IebStorageProtection>& value) override;
  void UpdateFile() override {}
  bool ValueExists(const std::string& section, const std::string& ident) override;

 private:
  struct TSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Keys;  // in order of first write
  };
  TSection* FindSection(const std::string& section);
  std::string* FindValue(const std::string& section, const std::string& ident);
  bool TryRead(const std::string& section, const std::string& ident, std::string& value);

  std::mutex FLock;
  std::string FFileName;
  std::vector<TSection> FSections;
  TRef<IebStorageProtection> FProtection;
};

// The memory store of each scope: the scope interfaces tell the scopes apart.
class TebMemoryGlobalStorage : public TebMemoryStorage, public virtual IebGlobalStorage {
  using TebMemoryStorage::TebMemoryStorage;
};
class TebMemoryUserStorage : public TebMemoryStorage, public virtual iebUserStorage {
  using TebMemoryStorage::TebMemoryStorage;
};
class TebMemoryCounterStorage : public TebMemoryStorage, public virtual IebCounterStorage {
  using TebMemoryStorage::TebMemoryStorage;
};
class TebMemoryStateStorage : public TebMemoryStorage, public virtual IebStateStorage {
  using TebMemoryStorage::TebMemoryStorage;
};

// The installation's store with its four scopes in memory. Registered as "IebStore" under "ANY"
// ("TebIniStore") until the SQLite-backed store takes its place.
class TebIniStore : public TebInterfacedObject, public virtual IebStore, public virtual ISync {
 public:
  TebIniStore();

  void SetStorageType(TebStoragetype value) override { FStorageType = value; }
  TebStoragetype GetStorageType() override { return FStorageType; }
  TRef<IebSettings> Settings() override { return nullptr; }
  std::string Globalfilename() override;
  std::string UserFilename() override;
  TRef<iebUserStorage> UserStore() override;
  TRef<IebGlobalStorage> GlobalStore() override;
  TRef<IebCounterStorage> CounterStore() override;
  void BeginRead() override {}
  void EndRead() override {}
  void BeginWrite() override {}
  void EndWrite() override {}
  void Reload() override {}
  TRef<IebStateStorage> StateStore() override;

 private:
  TebStoragetype FStorageType = TebStoragetype::stGlobal;
  TRef<TebMemoryGlobalStorage> FGlobal;
  TRef<TebMemoryUserStorage> FUser;
  TRef<TebMemoryCounterStorage> FCounter;
  TRef<TebMemoryStateStorage> FState;
};

// Registers the store classes with the class registrar.
void RegisterStoreClasses();
void UnregisterStoreClasses();

}  // namespace halyard
