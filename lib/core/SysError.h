// The system's text for an errno value, for the error messages of file and process operations.
#pragma once

#include <string>

namespace halyard {

// "No such file or directory" for ENOENT; safe to call from any thread (unlike strerror).
std::string ErrnoText(int error);

}  // namespace halyard
