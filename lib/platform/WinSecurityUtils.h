// The name of the user the process runs as.
#pragma once

#include <string>

namespace halyard {

// The account name of the process's effective user; empty when the account cannot be read.
std::string GetWindowsUserName();
// The same name, or "Unknown" when it cannot be read.
std::string GetLoggedOnUserName();

}  // namespace halyard
