// Start-up registration of the server-side processing library.
#pragma once

namespace halyard {

// Registers the shut-down procedure of the shared null objects; further calls in one
// registration round do nothing.
void RegisterHL7Server();

}  // namespace halyard
