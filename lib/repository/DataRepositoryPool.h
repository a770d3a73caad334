// The process-wide pools of repository and user-code connections, and their handles.
#pragma once

namespace halyard {

// Registers the pools' shut-down with the framework; RegisterRepository() calls it.
void RegisterDataRepositoryPools();

}  // namespace halyard
