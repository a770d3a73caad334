#include "config/RegisterConfig.h"

#include "config/ConfigExceptions.h"
#include "config/ConfigObjects.h"
#include "config/ConfigProtection.h"
#include "config/ConfigValues.h"
#include "config/HL7RegistrarDefault.h"
#include "core/LibraryRegistration.h"
#include "platform/MachineSecretKey.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "config/ConfigExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterConfig() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    InstallConfigurationProtectionHook();
    RegisterConfigObjects();
    RegisterDefaultHL7Registrar();
    SetEncipheredValuesProbe("config", SettingsFileHoldsEncipheredSecretSettings);
  });
}

}  // namespace halyard
