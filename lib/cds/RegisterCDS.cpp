// The decision-support library's one registration call.
#include "cds/RegisterCDS.h"

#include "cds/CdsExceptions.h"
#include "cds/GelloStartup.h"
#include "cds/repository/QDArchetypeManager.h"
#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "cds/CdsExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;
// Low, so that the models go after the services that may still run rules while shutting down.
constexpr std::int32_t kStandardModelsShutdownPriority = 10;
constexpr const char* kStandardModelsUnitName = "GelloStandardModels";
// Whether the start-up this library ran is still to be undone: a procedure list that outlives
// one framework (tests start several) must not undo it twice.
bool gCDSHoldsStandardModels = false;

void ReleaseCDSStandardModels() {
  if (!gCDSHoldsStandardModels) return;
  gCDSHoldsStandardModels = false;
  UnregisterStandardModels();
  FinalizeStandardModels();
}

}  // namespace

void RegisterCDS() {
  gRegistration.Register([] {
    RegisterISO21090();
    RegisterGello();
    RegisterExceptionTable();
    FrameworkReg().RegisterStartupShutDownProcedure(kStandardModelsShutdownPriority,
                                                    kStandardModelsUnitName, nullptr,
                                                    &ReleaseCDSStandardModels);
    RegisterStandardModels();
    gCDSHoldsStandardModels = true;
    // Use-archetype elements find archetypes outside their own document through the manager.
    InstallArchetypeManagerLookup();
  });
}

}  // namespace halyard
