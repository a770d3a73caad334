#include "archetype_ui/ArchetypeUIRegistration.h"

#include <QtGlobal>

#include "archetype_ui/ArchetypePanel.h"
#include "core/LibraryRegistration.h"

// Outside the namespace, as Qt's resource initialiser asks.
static void InitArchetypeUIResources() { Q_INIT_RESOURCE(ArchetypeUIResources); }

namespace halyard {

namespace {

TLibraryRegistration gArchetypeUIRegistration;

}  // namespace

void RegisterArchetypeUI() {
  gArchetypeUIRegistration.Register([] {
    InitArchetypeUIResources();
    RegisterArchetypePanelUnit();
    // The panel classes, one line each.
  });
}

}  // namespace halyard
