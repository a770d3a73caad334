// The registration of lib/collections.
#pragma once

namespace halyard {

// Registers what lib/collections contributes to the program; a second call does nothing.
void RegisterCollections();

}  // namespace halyard
