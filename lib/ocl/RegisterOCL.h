// The value library's one registration call.
#pragma once

namespace halyard {

// Registers the library's exception classes. Safe to call more than once.
void RegisterOCL();

}  // namespace halyard
