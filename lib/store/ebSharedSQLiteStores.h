// The shared settings files: the program's own shared file (<base>.mshared.db3, made on first use
// from an old <base>.srv file when there is one) and the machine's defaults and overrides files in
// the common folder, which a stub replaces while they are missing.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/ebObserverPattern.h"
#include "core/ebStorageIntf.h"
#include "store/ebIniFiles.h"

namespace halyard {

inline constexpr const char* kUseCommonMobileSharedStoresSwitch = "use_common_mobile_shared_stores";
// The folder in place of "<drive>\QD\Common" when the key store names none.
inline constexpr const char* kDefaultCommonDir = "/var/lib/halyard/QD/Common";
// The machine key store's key and value that name the common folder.
inline constexpr const char* kCommonDirKey = "SOFTWARE\\Quandrel";
inline constexpr const char* kCommonDirValue = "CommonDir";

// The common folder: the machine key store's "SOFTWARE\Quandrel" value "CommonDir" as it stands,
// or kDefaultCommonDir when that is missing or blank.
std::string GetCommonDir();

// Adds to `strings` the rest of each name in `sections` that begins with `prefix` (with case)
// followed by "\" or "/", or that begins with `prefix` when it ends with one of them. Names with
// nothing after the separator are skipped; an empty prefix adds nothing.
void AddSubSectionNames(const std::string& prefix, const TStringList& sections,
                        TStringList& strings);

// An ini file without a file: reads give the caller's default, writes are dropped, lists are left
// as they are.
class TStubIniFile : public TebCustomIniFile {
 public:
  explicit TStubIniFile(const std::string& fileName) : TebCustomIniFile(fileName) {}
  std::string ReadString(const std::string&, const std::string&,
                         const std::string& defaultValue) override {
    return defaultValue;
  }
  void WriteString(const std::string&, const std::string&, const std::string&) override {}
  void ReadSection(const std::string&, TStringList&) override {}
  void ReadSections(TStringList&) override {}
  void ReadSectionValues(const std::string&, TStringList&) override {}
  void EraseSection(const std::string&) override {}
  void DeleteKey(const std::string&, const std::string&) override {}
  void UpdateFile() override {}
  bool SectionExists(const std::string&) override { return false; }
  bool ValueExists(const std::string&, const std::string&) override { return false; }
};

// A shared store over one settings file: every operation runs on the file's ini object under the
// store's lock. A concrete store names its file (InitDBFilename) and calls Construct from its
// constructor.
class TSharedSQLiteStoreBase : public TebInterfacedObject, public virtual IebSharedStorage {
 public:
  ~TSharedSQLiteStoreBase() override;

#define HALYARD_STORAGE_OPERATION(result, name, parameters) result name parameters override;
#include "store/IebStorageOperations.def"
#undef HALYARD_STORAGE_OPERATION

  void ReadSubSections(const std::string& subSection, TStringList& strings) override;

  // True when the store answers from a stub (its file was missing when it was made).
  bool IsStub();

 protected:
  TSharedSQLiteStoreBase();
  // Logs, names the file, imports old settings, opens the file. Called by the concrete class.
  void Construct();
  virtual void InitDBFilename() = 0;
  virtual void ConvertOldSharedStoreToNew() {}
  // May replace the class of the ini object (the pooled settings file by default).
  virtual void GetIniFileClass(TebCustomIniFileClass& iniFileClass) { (void)iniFileClass; }

  std::recursive_mutex FCS;
  std::string FDBFilename;

 private:
  template <class Action>
  auto Locked(Action&& action);

  std::unique_ptr<TebCustomIniFile> FDb;
  TRef<IebObservers> FObservers;
  TRef<IebStorageProtection> FProtection;
};

// <base>.mshared.db3, <base> being the -target switch's value or the base directory and the
// program's file name. When the file is missing, an old <base>.srv file is imported first: into
// a scratch database in one transaction, moved into place, and only then is the old file renamed
// <base>.srv.imported; a failed import leaves no database, so the next start tries again.
class TMobileSharedSQLiteStore : public TSharedSQLiteStoreBase {
 public:
  TMobileSharedSQLiteStore();
  const std::string& OldSrvIniFileName() const { return FOldSrvIniFileName; }

 protected:
  void InitDBFilename() override;
  void ConvertOldSharedStoreToNew() override;

 private:
  void ImportSrvFileSharedStore();
  std::string FOldSrvIniFileName;
};

// A file of the common folder that takes part only when it exists or the switch
// -use_common_mobile_shared_stores is given; otherwise a stub answers and one level-3 line says
// so. The choice is made once, when the store is made.
class TOptionalStore : public TSharedSQLiteStoreBase {
 protected:
  void GetIniFileClass(TebCustomIniFileClass& iniFileClass) override;
};

class TMobileSharedSQLiteStoreDefaults : public TOptionalStore {
 public:
  TMobileSharedSQLiteStoreDefaults();

 protected:
  void InitDBFilename() override;
};

class TMobileSharedSQLiteStoreOverrides : public TOptionalStore {
 public:
  TMobileSharedSQLiteStoreOverrides();

 protected:
  void InitDBFilename() override;
};

}  // namespace halyard
