// Registration of lib/capture: its exception table and the print target server's maker.
#pragma once

namespace halyard {

// Idempotent; called by main and by test fixtures before the framework starts.
void RegisterCapture();

}  // namespace halyard
