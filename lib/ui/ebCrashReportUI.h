// The user-interface side of the crash-report bridge: its information boxes and its report
// window as the program's message boxes.
#pragma once

#include <string>

namespace halyard {

class TCrashReport;

// Makes the bridge show its texts in an information box with an OK button.
void InstallCrashReportInformationBox();

// Makes every report the program did not handle show as an error box with the exception's
// message.
void InstallCrashReportWindow();

// The text the report window shows: the exception's message, or its class when it has none.
std::string CrashReportWindowText(const TCrashReport& report);

}  // namespace halyard
