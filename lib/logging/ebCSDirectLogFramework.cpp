// The framework's .csl file log.
#include "logging/ebCSDirectLogFramework.h"

#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "core/ebStorageIntf.h"
#include "platform/Paths.h"
#include "util/ebCmdLine.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Builds the settings of a file log from stored values and command-line switches, and registers
// the log class under "IebLog". Construction runs Initialize, and InitLogSettings supplies level,
// file name, size limits and flags. Stored values are applied first and switches after them, so a
// switch overrides the store for this run without being written back.
constexpr const char* kClassName = "TebCSLogFramework";
constexpr const char* kLogFolder = "LOG";
constexpr const char* kIdentitySection = "MASTER IDENTIFIERS";
// Until the configuration object model exists, the facility's namespace id is read straight
// from its setting.
constexpr const char* kFacilityNamespaceIdKey = "AF_NAMESPACEID";
constexpr const char* kLogLevelSwitch = "loglevel";
constexpr const char* kEnableBackTracesSwitch = "enable_exceptionbacktracelogging";
constexpr const char* kDisableBackTracesSwitch = "disable_exceptionbacktracelogging";
constexpr const char* kDisableDumbTraceSwitch = "disable_dumbtrace";


}  // namespace

TebCSLogFramework::TebCSLogFramework() : TebCSLog(TDeferredInit{}) {
  // A virtual call made while the base constructor runs would not reach this class's
  // InitLogSettings, so Initialize is called here, where the override is in place.
  Initialize(false);
}

void TebCSLogFramework::InitLogSettings() {
  TRef<IFramework> framework = Framework();
  TRef<IebStore> store = framework->Store();
  TRef<IebStorage> global = framework->GlobalStorage();

  int logLevel = llError;
  std::string facility;
  int maxSize = kDefaultLogMaxSize;
  int maxParts = kDefaultLogMaxParts;
  if (store && global) {
    TRef<ISync> sync = Supports<ISync>(store);
    {
      // The inner braces end this bracket before the next one opens on the same sync object. Only
      // this step writes to the store.
      TSyncBracket bracket(sync, true);
      if (global->ReadInteger(kLogSettingsSection, kLogLevelKey, llError) < llError)
        global->WriteInteger(kLogSettingsSection, kLogLevelKey, llError);
    }
    TSyncBracket bracket(sync, false);
    facility = global->ReadString(kIdentitySection, kFacilityNamespaceIdKey, "");
    logLevel = global->ReadInteger(kLogSettingsSection, kLogLevelKey, llError);
    maxSize = global->ReadInteger(kLogSettingsSection, kLogMaxSizeKey, kDefaultLogMaxSize);
    maxParts = global->ReadInteger(kLogSettingsSection, kLogMaxPartsKey, kDefaultLogMaxParts);
  }
  SetLogLevel(logLevel);
  SetLogFileName(IncludeTrailingPathDelimiter(framework->Base_Directory() + kLogFolder) +
                 MakeSafeFileName(facility) + ".csl");
  // A negative setting would wrap to a huge size or part count: it counts as no limit and one
  // part.
  SetMaxLogSize(maxSize > 0 ? static_cast<std::uint32_t>(maxSize) : 0);
  SetMaxLogParts(maxParts > 0 ? static_cast<std::uint32_t>(maxParts) : 1);

  std::string switchLevel;
  // Text that is not a number falls back to LogLevel(), which keeps the level set from the store
  // above.
  if (FindSwitchValue(kLogLevelSwitch, switchLevel))
    SetLogLevel(StrToIntDef(switchLevel, LogLevel()));

  bool backTraces = false;
  if (HasCmdLineSwitch(kEnableBackTracesSwitch)) backTraces = true;
  // Tested second, so the disabling switch wins when both are given.
  if (HasCmdLineSwitch(kDisableBackTracesSwitch)) backTraces = false;
  SetLogExceptionBackTraces(backTraces);
  SetDumbTrace(!HasCmdLineSwitch(kDisableDumbTraceSwitch));
}

void RegisterCSLogFramework() {
  // The class is made creatable before it is listed as an "IebLog" object; unregistering goes in
  // the reverse order. All four calls must use the same class name.
  RegisterCreatableObject<TebCSLogFramework>(kClassName);
  Registrar().RegisterObject("IebLog", kClassName, "ANY", TBaseClass::bcebObject);
}

void UnregisterCSLogFramework() {
  Registrar().UnRegisterObject("IebLog", kClassName, "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass(kClassName);
}

}  // namespace halyard
