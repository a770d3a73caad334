// Registrations of the routing services with the framework.
#include "routing/RoutingServices.h"

#include "core/Exception.h"
#include "core/ebFrame.h"
#include "routing/ArchiveZIPManager.h"
#include "routing/ServerMaintenanceTasks.h"
#include "routing/TolvaneACKManager.h"
#include "routing/TolvaneArchiver.h"

namespace halyard {
namespace {

// Registers the start-up and shut-down procedures of the routing services with the framework. The
// unit name is the key: a name already in the framework's list is left alone, so registering a
// second time adds nothing, and a changed procedure under an old name would be ignored.
void RegisterOnce(std::int32_t priority, const char* unitName, TStartupShutDownProcedure startup,
                  TStartupShutDownProcedure shutdown) {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == unitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(priority, unitName, std::move(startup),
                                                    std::move(shutdown));
  } catch (const EFrameworkAlreadyRunning&) {
    // Too late for this run; the next start has it.
  }
}

}  // namespace

void RegisterRoutingServices() {
  RegisterOnce(50, "TolvaneACKManager", nullptr, ReleaseACKManager);
  RegisterOnce(240, "TolvaneArchiver", nullptr, ReleaseTolvaneArchiver);
  RegisterServerMaintenanceTasks();
  // The one row with a start-up procedure; the null marks the side with nothing to do.
  RegisterOnce(510, "ZIPArchiveFilesTask", RegisterZIPArchiveFilesTask, nullptr);
}

}  // namespace halyard
