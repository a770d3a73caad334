// The user-interface side of the crash-report bridge: its information boxes as the program's
// message boxes.
#pragma once

namespace halyard {

// Makes the bridge show its texts in an information box with an OK button.
void InstallCrashReportInformationBox();

}  // namespace halyard
