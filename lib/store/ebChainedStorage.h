// One settings store made of several: override stores, a main store and default stores.
#pragma once

#include <string>
#include <vector>

#include "core/ebStorageIntf.h"

namespace halyard {

using TSharedStorageArray = std::vector<TRef<IebSharedStorage>>;

// A typed read answers with the first override store that holds the key, else with the main
// store, the caller's default being replaced first by the value of the first default store that
// holds the key. Everything else (writes, lists, ValueExists past the overrides, file name,
// observers) is the main store's. The chain takes no lock and adds no error handling: a member's
// exception reaches the caller and nothing falls through to the next member.
class TChainedStorageAggregate : public TebInterfacedObject, public virtual IebSharedStorage {
 public:
  // Gives one new protection object to every member: the main store, the overrides in order,
  // then the defaults in order. Null members are not allowed.
  TChainedStorageAggregate(const TRef<IebSharedStorage>& main, const TSharedStorageArray& overrides,
                           const TSharedStorageArray& defaults);

#define HALYARD_STORAGE_OPERATION(result, name, parameters) result name parameters override;
#include "store/IebStorageOperations.def"
#undef HALYARD_STORAGE_OPERATION

  void ReadSubSections(const std::string& subSection, TStringList& strings) override;

 private:
  template <class T, class Read>
  T ChainRead(const std::string& section, const std::string& key, T defaultValue, Read read);

  TSharedStorageArray FDefault;
  TRef<IebSharedStorage> FMain;
  TSharedStorageArray FOverride;
  TRef<IebStorageProtection> FProtection;
};

}  // namespace halyard
