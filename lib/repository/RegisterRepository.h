// Registration of lib/repository: its exception table and the shut-down of its pools.
#pragma once

namespace halyard {

// Idempotent; called by main and by test fixtures before the framework starts.
void RegisterRepository();

}  // namespace halyard
