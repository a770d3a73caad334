// Helpers around the framework: display formats for dates and times kept in the global settings,
// writing defaults into the global settings, the "target" switch and the developer-mode test.
#pragma once

#include <string>

#include "util/ebCmdLine.h"

namespace halyard {

// Formats of the "HTML" section of the global settings. A stored date format holding "n"
// (minutes) or a time format holding "m" (months) is of the wrong kind: it is deleted and the
// locale's format is used.
std::string HTMLDateFormat();
std::string HTMLTimeFormat();
std::string HTMLDateFormatWithShortMonthName();
std::string HTMLDateFormatWithTime();
std::string HTMLDateTimeFormat();
// The stored "DateSeparator"; when none is stored the locale's separator, which is then stored.
char HTMLDateSeparator();

// Collapses each run of "m" into one, then writes every "m" as "mmm" ("M" is left alone).
std::string ShortMonthDateFormat(const std::string& format);

// The per-user key "Software\Quandrel" value "developermode" compared without regard to case with
// the unlock value. The unlock value is a machine-wide setting ("SOFTWARE\Quandrel" value
// "developermodekey", writable by administrators only) that defaults to the program's historic
// value.
bool IsDeveloperMode();

}  // namespace halyard
