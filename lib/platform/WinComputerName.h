// The computer's name.
#pragma once

#include <string>

namespace halyard {

// The host name of the machine. Raises EOSError when the system cannot give it.
std::string GetWindowsComputerName();

}  // namespace halyard
