// The one registration of lib/XML.
#pragma once

namespace halyard {

// Idempotent; called by main and by the library's tests.
void RegisterXML();

}  // namespace halyard
