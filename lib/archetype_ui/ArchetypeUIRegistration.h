// The registration of lib/archetype_ui.
#pragma once

namespace halyard {

// Registers the archetype panel classes with the panel class registry by name, the panel unit's
// start-up/shut-down pair and the arrow pictures. Once is enough; again changes nothing.
void RegisterArchetypeUI();

}  // namespace halyard
