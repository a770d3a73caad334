// Start-up registration of the server-side processing library.
#include "hl7server/RegisterHL7Server.h"

#include "core/LibraryRegistration.h"
#include "hl7server/CustomHandlers.h"
#include "hl7server/HL7ModuleCache.h"
#include "hl7server/ebNullObj.h"

namespace halyard {
namespace {
// Registers the null objects, the custom handlers and the module cache in that order, the latter
// two each through a registration object of its own that lasts as long as the program.
TLibraryRegistration gHandlersRegistration;
TLibraryRegistration gModuleCacheRegistration;
}  // namespace

void RegisterHL7Server() {
  RegisterNullObjects();
  gHandlersRegistration.Register(RegisterCustomHandlers);
  gModuleCacheRegistration.Register(RegisterModuleCache);
}

}  // namespace halyard
