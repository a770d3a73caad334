// Halyard's entry point. Until the application shell exists it reads the start-up switches,
// starts the framework and stops it again.
#include <cstdio>

#include "core/CheckCompilerInterfaceRefCountSemantics.h"
#include "core/ebFrame.h"
#include "ebobj/ebClientFramework.h"
#include "platform/ebMM.h"
#include "store/ebMemoryStore.h"
#include "util/ebCmdLine.h"

using namespace halyard;

int main(int argc, char** argv) {
  SetCmdLineParams(argc, argv);
  ApplyMemoryManagerSwitches(ParseMemoryManagerSwitches(CmdLineParams()));
  try {
    CheckCompilerInterfaceRefCountSemantics();
    RegisterStoreClasses();
    RegisterBootstrapLog();
    RegisterClientFramework();
    StartFramework();
    Framework()->Log()->SendString(llNone, "Halyard", "framework started in %s",
                                   {Framework()->Base_Directory()});
    std::printf("Halyard started; data folder %s\n", Framework()->Base_Directory().c_str());
    StopFramework();
    std::printf("Halyard stopped\n");
  } catch (const Exception& e) {
    std::fprintf(stderr, "Halyard could not start: %s: %s\n", e.ClassName().c_str(), e.what());
    FinalizeFramework();
    FinalizeRegistrar();
    return 1;
  }
  FinalizeFramework();
  FinalizeRegistrar();
  return 0;
}
