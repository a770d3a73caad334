// The start-up sweep of killed writers' temporary files.
#include "Halyard/HalyardStaleTemporaries.h"

#include <cstdint>

#include "config/ConfigObjects.h"
#include "config/ScanReportsConfig.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "email/EMailSender.h"
#include "hl7/IZMEGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "images/HL7ORUImageBuilder.h"
#include "medication/ebMimsCache.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "terminology/ebSMFileCache.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// After the configuration and the framework's folders are in place, before the windows open.
constexpr std::int32_t kStaleTemporariesPriority = 95;

// The folder of every message-source rule that names one: the download client writes what such a
// sender sends there, each file under a name used once, so nothing else would find what a killed
// write left. Its other output folders come from the host that drives a run, which the program
// does not hold.
void AddMessageSourceFolders(std::vector<std::string>& folders) {
  THL7ComboBase list;
  MsgSrcExceptions()->RuleList(list.HL7Decoder());
  THL7MsgTranslator& rules = list.HL7Decoder();
  for (std::int32_t index = 0; index < rules.GetCount(); ++index) {
    const TRef<IZME> rule = Supports<IZME>(rules.GetSegment(index));
    const std::string folder = rule ? Trim(rule->GetSave_Path()) : std::string();
    if (!folder.empty()) folders.push_back(folder);
  }
}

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
  // The stores of the data folder (its files, and the copies kept of those that could not be
  // read), and the stores of one file per reply, table, virtual file or queued mail, each file
  // written once: nothing else would find what a killed writer of theirs left.
  folders.push_back(ExcludeTrailingPathDelimiter(Framework()->Base_Directory()));
  try {
    folders.push_back(ExcludeTrailingPathDelimiter(SMFileCacheFolder()));
  } catch (const Exception&) {
  }
  folders.push_back(JoinPath(Framework()->Base_Directory(), kTableCacheSubFolder));
  folders.push_back(VirtualFilesFolder());
  folders.push_back(JoinPath(Framework()->Base_Directory(), kEMailQueueFolder));
  try {
    AddMessageSourceFolders(folders);
  } catch (const Exception&) {
  }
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
