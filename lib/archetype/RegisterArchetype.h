// The archetype library's one registration call.
#pragma once

namespace halyard {

// Registers what reading and writing archetype documents needs: the XML and JSON readers and the
// configuration objects the archetype settings come from. Call before the framework starts;
// again is harmless.
void RegisterArchetype();

}  // namespace halyard
