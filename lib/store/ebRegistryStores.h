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
#define HALYARD_STORAGE_OPERATION(result, name, parameters) result name parameters override;
#include "store/IebStorageOperations.def"
#undef HALYARD_STORAGE_OPERATION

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
