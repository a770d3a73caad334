// The machine-wide shared store that the framework hands out as SharedStorage: one chain of the
// registry-style overrides, the overrides file, the program's shared file, the registry-style
// defaults and the defaults file.
#pragma once

#include "store/ebChainedStorage.h"

namespace halyard {

inline constexpr const char* kSharedStorageInterface = "IebSharedStorage";
inline constexpr const char* kSharedStorageClass =
    "TSharedSQLiteStoreWithRegistryDefaultsAndOverrides";

// A read takes the first of: the key store's overrides, the overrides file, <base>.mshared.db3,
// the key store's defaults, the defaults file, the caller's default. Writes and lists concern
// <base>.mshared.db3 alone. Made through the registrar; an error while making a member leaves
// the constructor with it.
struct TSharedStoreMembers;
class TSharedSQLiteStoreWithRegistryDefaultsAndOverrides : public TChainedStorageAggregate {
 public:
  TSharedSQLiteStoreWithRegistryDefaultsAndOverrides();

 private:
  explicit TSharedSQLiteStoreWithRegistryDefaultsAndOverrides(TSharedStoreMembers&& members);
};

// Registers the class for "IebSharedStorage" in the modes "ANY" and "TServerFramework".
void RegisterSharedStore();
void UnregisterSharedStore();

}  // namespace halyard
