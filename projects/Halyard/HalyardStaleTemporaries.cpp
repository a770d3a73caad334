// The start-up sweep of killed writers' temporary files.
#include "Halyard/HalyardStaleTemporaries.h"

#include <cstdint>

#include "config/ConfigObjects.h"
#include "config/ScanReportsConfig.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "images/HL7ORUImageBuilder.h"
#include "medication/ebMimsCache.h"
#include "platform/AtomicFile.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// After the configuration and the framework's folders are in place, before the windows open.
constexpr std::int32_t kStaleTemporariesPriority = 95;

}  // namespace

std::vector<std::string> StaleTemporaryFolders() {
  std::vector<std::string> folders;
  // Each folder on its own: a setting that cannot be read leaves the others to sweep.
  try {
    folders.push_back(MimsCacheFolder());
  } catch (const Exception&) {
  }
  try {
    folders.push_back(FrameworkConfig()->ScanReportsConfig()->GetSavePath());
  } catch (const Exception&) {
  }
  folders.push_back(JoinPath(Framework()->Base_Directory(), kPageLogFolder));
  return folders;
}

void RemoveStaleTemporaries() {
  for (const std::string& folder : StaleTemporaryFolders())
    if (!folder.empty()) RemoveStaleWriterTemporaries(folder, kStaleTemporaryAge);
}

void RegisterStaleTemporariesSweep() {
  FrameworkReg().RegisterStartupShutDownProcedure(kStaleTemporariesPriority, kStaleTemporariesUnit,
                                                  RemoveStaleTemporaries, nullptr);
}

}  // namespace halyard
