// The program's own start-up units: the log viewer's registration, which runs before every other
// start-up procedure, and the optional stack trace at the program's end.
#pragma once

#include <string>

namespace halyard {

// A file of this name in the current folder, or the "Framework" setting of this name, asks for
// the stack trace at the end.
inline constexpr const char* kLogBacktraceOnFinalization = "LogBacktraceOnFinalization";
inline constexpr const char* kFinalisationText = "ebFrameInit Finalisation";

// Registers the start-up procedure of priority 0 "ebCodeSiteInit"; the log viewer objects it
// stands for are the logging chain's own, so it makes none. Registers once per process.
void RegisterCodeSiteInit();

// True when "LogBacktraceOnFinalization" exists in the current folder, else the global setting
// "Framework"/"LogBacktraceOnFinalization" (false when unset or unreadable).
bool WantBacktraceOnFinalization();

// When wanted, sends the current stack trace to the framework log at level 0 with the message
// "ebFrameInit Finalisation" and puts that text, CR LF and the trace into the status text.
void LogFinalizationBacktrace();

}  // namespace halyard
