// The folder check of the upgrade's clean-up; the walk is the platform layer's.
#include "upgrade/ebRecursiveFileUtils.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "platform/FolderContents.h"

namespace halyard {

// Refuses a blank folder name before the platform layer empties the folder, and judges by text
// alone, without looking at the disk, whether a relative path could climb out of its folder.
void DeleteDirectoryContents(const std::string& directory) {
  if (Trim(directory).empty()) throw Exception(kInvalidDirectory);
  DeleteFolderContents(directory);
}

bool IsPathInsideItsFolder(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos || path[0] == '/' || path[0] == '\\')
    return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find_first_of("/\\", start);
    const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
    // Only a whole component counts: "a/../b" is refused, "a..b" passes.
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace halyard
