#include "hl7db/RegisterHL7DB.h"

#include "config/ConfigObjects.h"
#include "config/DBMaintenanceConfig.h"
#include "core/FrameworkLog.h"
#include "core/LibraryRegistration.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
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

// One-time-code keys and trusted-device codes an older version left in the clear are enciphered
// at the first start that has the machine key; later starts find nothing to do.
void ProtectUserConfiguration() {
  TRef<IebStore> store = Framework()->Store();
  if (!store || store->Globalfilename().empty()) return;
  try {
    const int rewritten = EncipherClearUserConfigurationSecrets(store->Globalfilename());
    if (rewritten > 0)
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(2, "User configuration codes stored in clear were enciphered",
                        IntToStr(rewritten));
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llError, "User configuration codes stored in clear were not enciphered",
                      e.what());
  }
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
    // After the configuration's own start-up protection of its secret settings.
    FrameworkReg().RegisterStartupShutDownProcedure(1201, "UserConfiguration",
                                                    ProtectUserConfiguration, nullptr);
  });
}

}  // namespace halyard
