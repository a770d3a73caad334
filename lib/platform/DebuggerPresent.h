// Whether a debugger is attached to the process.
#pragma once

#include <string_view>

namespace halyard {

// True when "TracerPid:" of /proc/self/status names a process (not 0).
bool UnderDebugger();
// The same test over the text of a status file.
bool StatusShowsTracer(std::string_view status);

}  // namespace halyard
