// Shared settings in the machine key store (the registry's HKEY_LOCAL_MACHINE): one store of
// defaults and one of overrides, which an administrator or an installer sets for every user.
#pragma once

#include <mutex>
#include <string>

#include "core/ebObserverPattern.h"
#include "core/ebStorageIntf.h"
#include "platform/KeyStore.h"

namespace halyard {

inline constexpr const char* kRegistryStoreFileName = "__REGISTRY__";
inline constexpr const char* kSharedOverridesKey = "SOFTWARE\\Quandrel\\Shared\\Overrides";
inline constexpr const char* kSharedDefaultsKey = "SOFTWARE\\Quandrel\\Shared\\Defaults";

// A section is a subkey of the store's key ("\" in a section reaches deeper), a key a value of
// it. Strings are text values, integers integer values, Booleans the texts "0" and "1" (read back
// through the integer read, which takes text or integer values), floats, dates and times 8-byte
// binary values holding the double. A value of the wrong type raises the key store's
// ERegistryException "Invalid data type for '<name>'". A write without the right to change the
// machine key store raises its EOSError and writes nothing. A key missing when the store was made
// stays unseen until UpdateFile finds it.
class TRegistryStoreBase : public TebInterfacedObject, public virtual IebSharedStorage {
 public:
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
  std::string GetFileName() override { return kRegistryStoreFileName; }
  TRef<IebObservers> GetObservers() override { return FObservers; }
  TRef<IebStorageProtection> GetProtection() override;
  void SetProtection(const TRef<IebStorageProtection>& value) override;
  // Opens the key when it was missing so far, then tells the observers.
  void UpdateFile() override;
  bool ValueExists(const std::string& section, const std::string& ident) override;
  // Replaces `strings` by the subkeys of the store's key + "\" + `subSection`; clears it when
  // that key does not exist.
  void ReadSubSections(const std::string& subSection, TStringList& strings) override;

 protected:
  explicit TRegistryStoreBase(const std::string& keyName);

 private:
  std::string KeyOf(const std::string& section) const;
  double ReadDouble(const std::string& section, const std::string& name, double defaultValue);
  void WriteDouble(const std::string& section, const std::string& name, double value);

  std::recursive_mutex FCS;
  std::string FKeyName;
  TRef<IebObservers> FObservers;
  TRef<IebStorageProtection> FProtection;
  TKeyStore FRegistryFile{krLocalMachine};
  bool FOpen = false;  // the reader has its key
};

class TRegistrySharedStoreOverrides : public TRegistryStoreBase {
 public:
  TRegistrySharedStoreOverrides() : TRegistryStoreBase(kSharedOverridesKey) {}
};

class TRegistrySharedStoreDefaults : public TRegistryStoreBase {
 public:
  TRegistrySharedStoreDefaults() : TRegistryStoreBase(kSharedDefaultsKey) {}
};

}  // namespace halyard
