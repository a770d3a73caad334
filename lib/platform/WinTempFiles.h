// New empty files with unique names in the system's temporary folder.
#pragma once

#include <string>

namespace halyard {

// Makes a new empty file (mode 0600) in GetWindowsTempPath named `prefix`, six random characters
// and ".tmp", and returns its full path. A "/" in the prefix becomes "_", so the file always lands
// in the temporary folder. Raises EOSError when the file cannot be made.
std::string CreateTempFileName(const std::string& prefix);

}  // namespace halyard
