// The one registration of lib/hl7xml.
#pragma once

namespace halyard {

// Registers the library's exception table; safe to call more than once. Called by main and the
// library's tests.
void RegisterHL7XML();

}  // namespace halyard
