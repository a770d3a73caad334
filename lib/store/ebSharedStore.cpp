// The machine-wide shared store.
#include "store/ebSharedStore.h"

#include "core/ebRegistrar.h"
#include "store/ebRegistryStores.h"
#include "store/ebSharedSQLiteStores.h"

namespace halyard {

struct TSharedStoreMembers {
  TSharedStorageArray overrides;
  TSharedStorageArray defaults;
  TRef<IebSharedStorage> main;
};

namespace {

constexpr const char* kSharedAnyMode = "ANY";
constexpr const char* kServerFrameworkMode = "TServerFramework";

// The members in the order they are made; the main store, whose making may import the old
// shared file, comes last.
TSharedStoreMembers MakeMembers() {
  TSharedStoreMembers members;
  members.overrides.push_back(MakeRef<TRegistrySharedStoreOverrides>());
  members.overrides.push_back(MakeRef<TMobileSharedSQLiteStoreOverrides>());
  members.defaults.push_back(MakeRef<TRegistrySharedStoreDefaults>());
  members.defaults.push_back(MakeRef<TMobileSharedSQLiteStoreDefaults>());
  members.main = MakeRef<TMobileSharedSQLiteStore>();
  return members;
}

}  // namespace

TSharedSQLiteStoreWithRegistryDefaultsAndOverrides::
    TSharedSQLiteStoreWithRegistryDefaultsAndOverrides()
    : TSharedSQLiteStoreWithRegistryDefaultsAndOverrides(MakeMembers()) {}

TSharedSQLiteStoreWithRegistryDefaultsAndOverrides::
    TSharedSQLiteStoreWithRegistryDefaultsAndOverrides(TSharedStoreMembers&& members)
    : TChainedStorageAggregate(members.main, members.overrides, members.defaults) {}

void RegisterSharedStore() {
  RegisterCreatableObject<TSharedSQLiteStoreWithRegistryDefaultsAndOverrides>(kSharedStorageClass);
  Registrar().RegisterObject(kSharedStorageInterface, kSharedStorageClass, kSharedAnyMode,
                             TBaseClass::bcebObject);
  Registrar().RegisterObject(kSharedStorageInterface, kSharedStorageClass, kServerFrameworkMode,
                             TBaseClass::bcebObject);
}

void UnregisterSharedStore() {
  Registrar().UnRegisterObject(kSharedStorageInterface, kSharedStorageClass, kServerFrameworkMode,
                               TBaseClass::bcebObject);
  Registrar().UnRegisterObject(kSharedStorageInterface, kSharedStorageClass, kSharedAnyMode,
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(kSharedStorageClass);
}

}  // namespace halyard
