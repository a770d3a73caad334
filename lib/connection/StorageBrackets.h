// Read and write brackets of a framework's storage synchronisation object around a group of
// settings reads or writes; the bracket ends also when a step raises.
#pragma once

#include "core/ebCommon.h"
#include "core/ebStorageIntf.h"

namespace halyard {

template <bool Write>
class TStorageBracket {
 public:
  explicit TStorageBracket(const TRef<IFramework>& framework) : FSync(framework->StorageSync()) {
    if (!FSync) return;
    if constexpr (Write)
      FSync->BeginWrite();
    else
      FSync->BeginRead();
  }
  ~TStorageBracket() {
    if (!FSync) return;
    if constexpr (Write)
      FSync->EndWrite();
    else
      FSync->EndRead();
  }
  TStorageBracket(const TStorageBracket&) = delete;
  TStorageBracket& operator=(const TStorageBracket&) = delete;

 private:
  TRef<ISync> FSync;
};

using TStorageReadBracket = TStorageBracket<false>;
using TStorageWriteBracket = TStorageBracket<true>;

}  // namespace halyard
