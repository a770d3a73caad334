// The installation's cluster id: one GUID for the process, read or made by the framework from
// the data folder.
#pragma once

#include "core/Guid.h"

namespace halyard {

void SetAppClusterID(const TGUID& id);
// Fails an assertion "AppClusterID not set" before the framework has set it.
TGUID AppClusterID();
bool AppClusterIDIsSet();

}  // namespace halyard
