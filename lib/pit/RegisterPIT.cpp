// The PIT library's one registration call.
#include "pit/RegisterPIT.h"

#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "pit/HL72PIT.h"
#include "pit/HL7SpecificFormatting.h"

namespace halyard {

namespace {

TLibraryRegistration gPITRegistration;

}  // namespace

void RegisterPIT() {
  gPITRegistration.Register([] {
    SetHL72PITMaker([](const std::string& laboratoryName, int runNumber) -> TRef<IHL72PIT> {
      return MakeRef<THL72PIT>(laboratoryName, runNumber);
    });
    SetSpecificFormatting(GetSpecificFormatting());
    for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
      if (proc.UnitName == kSpecificFormattingUnit) return;
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(kSpecificFormattingShutdownPriority,
                                                      kSpecificFormattingUnit, nullptr,
                                                      ReleaseSpecificFormatting);
    } catch (const EFrameworkAlreadyRunning&) {
      // Too late for this run: the instance then lives to the end of the process.
    }
  });
}

}  // namespace halyard
