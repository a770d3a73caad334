// The transport library's log: six functions that write through the process-wide older logger
// (QDLogger(), core/ebLogIntf.h) and never raise, the current UTC time and the mail date.
#pragma once

#include <string>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/VarRec.h"

namespace halyard {

void LogMessage(const std::string& text);
void LogFmt(const std::string& fmt, const TArgs& args);
void LogValue(const std::string& text, int value);
void LogText(const std::string& text, const std::string& value);
// The value as bytes in the system code page (Windows-1252), converted to text first.
void LogTextAnsi(const std::string& text, const std::string& ansiValue);
void LogFmtText(const std::string& fmt, const TArgs& args, const std::string& block);
void LogException(const std::string& fmt, const TArgs& args, const Exception& e);

// Installs as QDLogger() a logger that forwards the six kinds of message to the framework log
// (FrameworkLog()) at level 4 ("Debug"); without a running framework the messages are dropped.
// It never raises.
void RegisterTransportLogging();

// The current UTC time with milliseconds.
TDateTime UTCNow();
// UTCNow() as a mail date with "-0000" as zone: "Tue, 15 Dec 2026 08:05:09 -0000".
std::string RFC822DateNow();

}  // namespace halyard
