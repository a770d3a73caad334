// The folder check of the upgrade's clean-up; the walk is the platform layer's.
#include "upgrade/ebRecursiveFileUtils.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "platform/FolderContents.h"

namespace halyard {

void DeleteDirectoryContents(const std::string& directory) {
  if (Trim(directory).empty()) throw Exception(kInvalidDirectory);
  DeleteFolderContents(directory);
}

}  // namespace halyard
