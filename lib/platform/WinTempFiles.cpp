// New empty files with unique names in the system's temporary folder.
#include "platform/WinTempFiles.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/Exception.h"
#include "core/ScopedFd.h"
#include "platform/TempFiles.h"

namespace halyard {

std::string CreateTempFileName(const std::string& prefix) {
  std::string safePrefix = prefix;
  std::replace(safePrefix.begin(), safePrefix.end(), '/', '_');
  constexpr const char* kSuffix = ".tmp";
  std::string path = GetWindowsTempPath() + safePrefix + "XXXXXX" + kSuffix;
  // mkstemps makes the file with mode 0600 and never reuses an existing name.
  TScopedFd handle(mkstemps(path.data(), 4));
  if (!handle) {
    int error = errno;
    throw EOSError("Cannot create a temporary file in \"" + GetWindowsTempPath() + "\". " +
                   std::error_code(error, std::generic_category()).message());
  }
  return path;
}

}  // namespace halyard
