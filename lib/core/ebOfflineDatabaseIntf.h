// The local data repository's service: the local copy of server tables.
#pragma once

#include "core/ebInterfaceBase.h"

namespace halyard {

// The local copy of server tables (local data repository).
class IOfflineDatabase : public virtual IInterface {};

}  // namespace halyard
