// Emptying a working folder before a package is unpacked into it.
#pragma once

#include <string>

namespace halyard {

inline constexpr const char* kInvalidDirectory = "Invalid Directory";

// Deletes everything inside `directory` and keeps the folder. Raises Exception "Invalid
// Directory" only for a path that is empty once blanks are trimmed (the path itself is used as
// given). Entries that cannot be deleted stay; a folder that does not exist raises nothing.
// Symbolic links are removed as links, never followed.
void DeleteDirectoryContents(const std::string& directory);

// True for a relative path that stays inside the folder it is taken in: not empty, no NUL, no
// leading "/" or "\", no ".." component ("/" and "\" both separate components).
bool IsPathInsideItsFolder(const std::string& path);

}  // namespace halyard
