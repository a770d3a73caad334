// The process-wide pools of repository and user-code connections, and their handles.
#include "repository/DataRepositoryPool.h"

namespace halyard {

void RegisterDataRepositoryPools() {}

}  // namespace halyard
