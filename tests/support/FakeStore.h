// An installation store in memory for tests of code that reaches a scope store (the state view
// above all) through IebStore: each scope is a TFakeStorage of its own.
#pragma once

#include "support/FakeStorage.h"

namespace halyard {

// A TFakeStorage that is also one of the scope interfaces.
template <class Scope>
class TFakeScopeStorage : public TFakeStorage, public virtual Scope {};

using TFakeGlobalStorage = TFakeScopeStorage<IebGlobalStorage>;
using TFakeStateStorage = TFakeScopeStorage<IebStateStorage>;
// ReadSubSections adds the rest of every section name that starts with the prefix and a "\" or
// "/" (or with the prefix, when it ends with one), as the shared settings files do.
class TFakeSharedStorage : public TFakeScopeStorage<IebSharedStorage> {
 public:
  void ReadSubSections(const std::string& subSection, TStringList& strings) override;
};

// The four scopes as fake stores; the brackets and Reload do nothing, Settings is null.
class TFakeStore : public TebInterfacedObject, public virtual IebStore {
 public:
  TFakeStore();

  TRef<TFakeStorage> Global() { return FGlobal; }
  TRef<TFakeStorage> User() { return FUser; }
  TRef<TFakeStorage> State() { return FState; }

  void SetStorageType(TebStoragetype value) override { FStorageType = value; }
  TebStoragetype GetStorageType() override { return FStorageType; }
  TRef<IebSettings> Settings() override { return nullptr; }
  std::string Globalfilename() override { return FGlobal->FileName; }
  std::string UserFilename() override { return FUser->FileName; }
  TRef<iebUserStorage> UserStore() override { return FUser; }
  TRef<IebGlobalStorage> GlobalStore() override { return FGlobal; }
  TRef<IebCounterStorage> CounterStore() override { return FCounter; }
  void BeginRead() override {}
  void EndRead() override {}
  void BeginWrite() override {}
  void EndWrite() override {}
  void Reload() override {}
  TRef<IebStateStorage> StateStore() override { return FState; }

 private:
  TebStoragetype FStorageType = TebStoragetype::stGlobal;
  TRef<TFakeScopeStorage<IebGlobalStorage>> FGlobal;
  TRef<TFakeScopeStorage<iebUserStorage>> FUser;
  TRef<TFakeScopeStorage<IebCounterStorage>> FCounter;
  TRef<TFakeScopeStorage<IebStateStorage>> FState;
};

}  // namespace halyard
