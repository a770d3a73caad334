#include "orders/RegisterOrders.h"

#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "orders/UHL7RequestData.h"

namespace halyard {

namespace {

TLibraryRegistration gOrdersRegistration;

}  // namespace

void RegisterOrders() {
  gOrdersRegistration.Register([] {
    for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
      if (proc.UnitName == kHL7RequestDataUnit) return;
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(kHL7RequestDataShutdownPriority,
                                                      kHL7RequestDataUnit, nullptr,
                                                      ReleaseHL7RequestData);
    } catch (const EFrameworkAlreadyRunning&) {
      // Too late for this run: the instance then lives to the end of the process.
    }
  });
}

void UnregisterOrders() {
  gOrdersRegistration.Unregister([] {});
}

}  // namespace halyard
