// Registration of lib/print: its exception table, the shut-down of its managers, and the PDF
// view manager as the pages' PDF store.
#pragma once

namespace halyard {

// Idempotent; called by main and by test fixtures before the framework starts.
void RegisterPrint();

}  // namespace halyard
