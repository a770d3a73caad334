// The HL7 library's one registration entry point.
#pragma once

namespace halyard {

// Registers what the HL7 library makes by name; safe to call more than once.
void RegisterHL7();

}  // namespace halyard
