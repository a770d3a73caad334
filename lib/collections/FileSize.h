// The size of a file found by name or by a wildcard pattern.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

// The size in bytes of the first entry that a directory search for `fileName` finds. The last
// part of the path may hold the wildcards "*" and "?"; matches are taken in name order. Raises
// EOSError with the system's text when nothing is found.
std::int64_t GetFileSizeByName(const std::string& fileName);

}  // namespace halyard
