// The per-user settings store the dialogs keep their small values in; null without one (a
// framework that is not running), so that a dialog then keeps its defaults.
#pragma once

#include "core/ebInterface.h"
#include "core/ebStorageIntf.h"

namespace halyard {

TRef<IebStorage> DialogsUserStorage();

}  // namespace halyard
