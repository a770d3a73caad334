/*
 * Fetches the running framework's per-user store, answering null when an Exception gets in the
 * way.
 */
#include "dialogs_ui/DialogsUserStorage.h"

#include "core/Exception.h"
#include "core/ebFrame.h"

namespace halyard {

TRef<IebStorage> DialogsUserStorage() {
  try {
    return Framework()->UserStorage();
  } catch (const Exception&) {
    return nullptr;
  }
}

}  // namespace halyard
