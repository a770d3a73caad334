#include "archetype/RegisterArchetype.h"

#include "XML/RegisterXML.h"
#include "config/RegisterConfig.h"
#include "core/LibraryRegistration.h"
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
  });
}

}  // namespace halyard
