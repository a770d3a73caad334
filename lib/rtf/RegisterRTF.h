// The RTF library's one registration call.
#pragma once

namespace halyard {

// Registers the library's exception classes; safe to call more than once.
void RegisterRTF();

}  // namespace halyard
