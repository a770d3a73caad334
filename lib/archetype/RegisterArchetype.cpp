#include "archetype/RegisterArchetype.h"

#include "XML/RegisterXML.h"
#include "archetype/OrderHubConsentArchetype.h"
#include "archetype/adl/ADLParse.h"
#include "config/RegisterConfig.h"
#include "core/LibraryRegistration.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"

namespace halyard {

namespace {

TLibraryRegistration gArchetypeRegistration;

}  // namespace

void RegisterArchetype() {
  gArchetypeRegistration.Register([] {
    RegisterXML();
    RegisterJSON();
    RegisterConfig();
    // The OBX groups of order messages are written as segment objects.
    RegisterHL7();
    // Archetypes named by identifier in ADL text come from the ADL folder and its server.
    adl::RegisterADLArchetypeLookup();
    // Order entry writes and reads the order hub's consent through this archetype.
    InstallOrderHubConsentArchetype();
  });
}

}  // namespace halyard
