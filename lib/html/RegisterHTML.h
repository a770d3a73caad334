// The HTML library's one registration call.
#pragma once

namespace halyard {

// Registers the library's exception classes and its OBX line renderers; safe to call more than
// once.
void RegisterHTML();

}  // namespace halyard
