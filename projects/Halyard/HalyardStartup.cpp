// The program's start-up units.
#include "Halyard/HalyardStartup.h"

#include <unistd.h>

#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStackTrace.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"

namespace halyard {

namespace {

TLibraryRegistration gCodeSiteRegistration;

}  // namespace

void RegisterCodeSiteInit() {
  gCodeSiteRegistration.Register([] {
    // Both procedures are empty, so the entry only holds its name and its place at priority 0.
    FrameworkReg().RegisterStartupShutDownProcedure(0, "ebCodeSiteInit", [] {}, [] {});
  });
}

bool WantBacktraceOnFinalization() {
  // A relative name: the process's current folder, not the data folder.
  if (::access(kLogBacktraceOnFinalization, F_OK) == 0) return true;
  // Reached only when the file is absent; a framework or storage that raises Exception here counts
  // as not wanted.
  try {
    TRef<IFramework> framework = Framework();
    // Declared after the framework reference, so the lock covers the read below and is released
    // before that reference goes.
    TSyncBracket read(framework->StorageSync(), false);
    return framework->GlobalStorage()->ReadBool("Framework", kLogBacktraceOnFinalization, false);
  } catch (const Exception&) {
    return false;
  }
}

// Must run before the framework stops, as main does, because the log and status manager are used
// here unguarded.
void LogFinalizationBacktrace() {
  if (!WantBacktraceOnFinalization()) return;
  TRef<IFramework> framework = Framework();
  framework->Log()->SendStackTrace(0, kFinalisationText);
  framework->StatusManager()->SetStatusText(
      std::string(kFinalisationText) + "\r\n" + ThreadStackReport(false, 0), 0);
}

}  // namespace halyard
