// The JSON library's one registration call.
#pragma once

namespace halyard {

// Registers the JSON grammar and the library's exception classes; safe to call more than once.
void RegisterJSON();

}  // namespace halyard
