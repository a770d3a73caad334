#include "hl7db/RegisterHL7DB.h"

#include "config/ConfigObjects.h"
#include "config/DBMaintenanceConfig.h"
#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "hl7db/HL7DBExceptions.h"
#include "hl7db/ebSQLQueryBase.h"
#include "util/ebCommon.h"
#include "util/ebCmdLine.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "hl7db/HL7DBExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

void SQLLoggingStartup() {
  TRef<IDBMaintenanceConfig> config = FrameworkConfig()->DBMaintenanceConfig();
  ApplySQLLoggingSwitches(CmdLineParams(), config->GetLogSQLAtStartup(),
                          config->GetLogSQLResultsAtStartup());
}

}  // namespace

void RegisterHL7DB() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    FrameworkReg().RegisterStartupShutDownProcedure(101, "ebSQLQueryBase", SQLLoggingStartup,
                                                    nullptr);
  });
}

}  // namespace halyard
