// The crash-report bridge's information boxes.
#include "ui/ebCrashReportUI.h"

#include "ebobj/ebMadExceptLogger.h"
#include "ui/ebDialogs.h"

namespace halyard {

void InstallCrashReportInformationBox() {
  SetInformationBoxProc(
      [](const std::string& text) { ShowMessageBox(TMsgDlgType::mtInformation, text); });
}

}  // namespace halyard
