// The crash-report bridge's information boxes and report window.
#include "ui/ebCrashReportUI.h"

#include <exception>
#include <typeinfo>

#include "core/Exception.h"
#include "ebobj/ebMadExceptLogger.h"
#include "ui/ebDialogs.h"

namespace halyard {

// Connects the crash-report bridge to the program's message boxes: one installer handles plain
// information texts, the other unhandled-exception reports. Both only register a callback, so a
// box appears when the bridge later calls it.
void InstallCrashReportInformationBox() {
  SetInformationBoxProc(
      [](const std::string& text) { ShowMessageBox(TMsgDlgType::mtInformation, text); });
}

void InstallCrashReportWindow() {
  CrashReporter().SetReportWindow([](TCrashReport& report) {
    ShowMessageBox(TMsgDlgType::mtError, CrashReportWindowText(report));
  });
}

std::string CrashReportWindowText(const TCrashReport& report) {
  if (const Exception* error = report.Error())
    return error->Message().empty() ? error->ClassName() : error->Message();
  // Reached when the report holds no library Exception. A captured exception can be examined only
  // by throwing it again; a type not derived from std::exception ends at the fixed log text.
  try {
    if (report.ExceptionPtr()) std::rethrow_exception(report.ExceptionPtr());
  } catch (const std::exception& e) {
    return *e.what() ? e.what() : ClassNameOf(typeid(e));
  } catch (...) {
  }
  return kUnhandledExceptionLogText;
}

}  // namespace halyard
