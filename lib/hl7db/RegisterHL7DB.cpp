#include "hl7db/RegisterHL7DB.h"

#include "config/ConfigObjects.h"
#include "config/DBMaintenanceConfig.h"
#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "hl7db/ConvertibleDatabaseData.h"
#include "hl7db/HL7DBExceptions.h"
#include "hl7db/UserConfiguration.h"
#include "hl7db/UserConfigurationDatabase.h"
#include "hl7db/ebSQLQueryBase.h"
#include "platform/MachineSecretKey.h"
#include "store/ebIniStore.h"
#include "util/ebCmdLine.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "hl7db/HL7DBExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

void SQLLoggingStartup() {
  TRef<IDBMaintenanceConfig> config = FrameworkConfig()->DBMaintenanceConfig();
  ApplySQLLoggingSwitches(CmdLineParams(), config->GetLogSQLAtStartup(),
                          config->GetLogSQLResultsAtStartup());
  // Reading the configuration made the settings store, and with it any import.
  LogPendingImportNotes();
}

}  // namespace

void RegisterHL7DB() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    RegisterUserConfiguration();
    // An old UserConfiguration.ini beside a new installation file is written into its tables.
    SetUserConfigurationImporter([](const std::string& databaseFileName, const std::string& iniText) {
      // Called while the settings store is made: the framework's log is out of reach.
      ImportUserConfigurationUnlogged(databaseFileName, iniText, 0);
    });
    SetEncipheredValuesProbe("userconfiguration", UserConfigurationKeyInUse);
    FrameworkReg().RegisterStartupShutDownProcedure(101, "ebSQLQueryBase", SQLLoggingStartup,
                                                    nullptr);
  });
}

}  // namespace halyard
