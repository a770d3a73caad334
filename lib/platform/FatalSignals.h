// Reports of fatal signals: a crash (bad memory access, illegal instruction, arithmetic fault,
// abort) leaves a short report of the signal and the call stack before the process ends.
#pragma once

#include <string>

namespace halyard {

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. A handler writes the signal,
// the process and thread ids and the call stack to "<folder>/<FatalSignalReportName>" and to
// standard error, then lets the signal take its default course, so the process still ends by that
// signal. Calling it again only changes the folder. The calling thread also gets an alternate
// signal stack, so that a stack overflow on it is reported too.
void InstallFatalSignalHandlers(const std::string& folder);

// "crash-<pid>-signal-<signal>.txt".
std::string FatalSignalReportName(int pid, int signal);

// Writes `text` to a new file at `path` that only its owner may read or write. Reports carry
// exception messages and may go to a shared folder such as /tmp, so an existing file or symbolic
// link at `path` is never written through. False when the file could not be made or written
// (a partly written file is removed).
bool WriteOwnerOnlyFile(const std::string& path, const std::string& text);

}  // namespace halyard
