// The program that started the running one, so that the upgrade can tell how it was started.
#pragma once

#include <string>

namespace halyard {

// The executable file name (no folder) of the running process's parent as it stands now: when
// the parent has ended, whatever process the system gave its id to. "" when it cannot be found;
// never raises.
std::string ParentProcessExeName();

}  // namespace halyard
