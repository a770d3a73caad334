// The fake store with its counter scope in a real settings database, opened on first use, so a
// forked process opens its own connection. For counter tests and benchmarks.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebStorageAdapters.h"
#include "support/FakeStore.h"

namespace halyard {

class TDiskCounterStore : public TFakeStore {
 public:
  explicit TDiskCounterStore(std::string file) : FFile(std::move(file)) {}
  TRef<IebCounterStorage> CounterStore() override {
    if (!FCounters)
      FCounters = MakeRef<TCounters>(std::make_unique<TDISQLite3ThreadsafeIniFile>(FFile));
    return FCounters;
  }
  std::string Globalfilename() override { return FFile; }

 private:
  class TCounters : public TebStorageInterfaceAdapter, public virtual IebCounterStorage {
   public:
    using TebStorageInterfaceAdapter::TebStorageInterfaceAdapter;
  };
  std::string FFile;
  TRef<IebCounterStorage> FCounters;
};

}  // namespace halyard
