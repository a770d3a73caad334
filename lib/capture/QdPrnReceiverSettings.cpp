// The print receiver's target name and job size limit.
#include "capture/QdPrnReceiverSettings.h"


#include "capture/UQdPrnThreadedServer.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"

namespace halyard {

// Supplies what a print receiver needs before it starts: a target name that differs per session,
// and a job size limit that is always positive.
std::string PrintTargetName(const std::string& receiverName, std::uint32_t sessionId) {
  return Format("QD-%s_s%u", {receiverName, sessionId});
}

std::int64_t ReadMaxJobBytes() {
  try {
    TRef<IebStorage> storage = Framework()->GlobalStorage();
    if (!storage) return kDefaultMaxJobBytes;
    const int value =
        storage->ReadInteger(kPrintCaptureSection, kMaxJobBytesKey,
                             static_cast<int>(kDefaultMaxJobBytes));
    // A stored 0 or -1 gives the default, as do missing storage and a failed read.
    return value > 0 ? value : kDefaultMaxJobBytes;
  } catch (const Exception&) {
    return kDefaultMaxJobBytes;
  }
}

}  // namespace halyard
