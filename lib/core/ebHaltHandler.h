// The fatal path: a programming error that must not be handled ends the process after a crash
// report.
#pragma once

#include <string>

#include "core/Exception.h"

namespace halyard {

inline constexpr int kFatalExitCode = 255;
inline constexpr const char* kFatalReportTitle =
    "Unrecoverable Fatal Application error - Programmer Please Fix!";
inline constexpr const char* kFatalReportText =
    "An error which is deemed unacceptable by the programmers has occured. Please fix this error. "
    "See report attached.";

// Writes a crash report for `error` (title, text, the exception chain and the calling thread's
// stack) to the crash-report folder and to standard error, then ends the process at once with
// exit code 255. Never returns.
[[noreturn]] void FatalErrorHandler(const Exception& error);

// Raises `error` through the fatal path: it never reaches an ordinary handler.
[[noreturn]] void RaiseAsFatal(const Exception& error);

// The folder crash reports are written to. Until the framework names its log folder it is the
// system's temporary folder.
void SetFatalReportFolder(const std::string& folder);
std::string FatalReportFolder();

// The text of a crash report for `error`, as FatalErrorHandler writes it.
std::string BuildFatalReport(const Exception& error);

}  // namespace halyard
