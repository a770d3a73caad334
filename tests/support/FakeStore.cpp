// The in-memory installation store.
#include "support/FakeStore.h"

namespace halyard {

TFakeStore::TFakeStore()
    : FGlobal(MakeRef<TFakeScopeStorage<IebGlobalStorage>>()),
      FUser(MakeRef<TFakeScopeStorage<iebUserStorage>>()),
      FCounter(MakeRef<TFakeScopeStorage<IebCounterStorage>>()),
      FState(MakeRef<TFakeScopeStorage<IebStateStorage>>()) {}

}  // namespace halyard
