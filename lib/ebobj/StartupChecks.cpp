// Start-up checks of the "target" switch and of the log folder.
#include "ebobj/StartupChecks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/SysError.h"
#include "core/ebException.h"
#include "platform/Paths.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace {

constexpr const char* kTargetSwitch = "target";

std::string AbsoluteTarget(const std::string& value, const std::string& workingFolder) {
  if (value.empty() || value.back() == '/') throw EQDException(kTargetNeedsAFile, {value});
  if (value.front() == '/') return value;
  return (std::filesystem::path(workingFolder) / value).string();
}

}  // namespace

std::vector<std::string> CheckedTargetParams(const std::vector<std::string>& params,
                                             const std::string& workingFolder) {
  std::string value;
  if (!FindSwitchValue(params, kTargetSwitch, value)) return params;
  const std::string absolute = AbsoluteTarget(value, workingFolder);
  std::vector<std::string> checked = params;
  // The same search as FindSwitchValue: "target=value" first, then "target" and the value in the
  // next parameter.
  for (std::string& param : checked) {
    std::string found;
    if (param.find('=') == std::string::npos || !FindSwitchValue({param}, kTargetSwitch, found))
      continue;
    param = param.substr(0, param.size() - found.size()) + absolute;
    return checked;
  }
  for (std::size_t index = 0; index + 1 < checked.size(); ++index) {
    std::string found;
    if (!FindSwitchValue({checked[index]}, kTargetSwitch, found)) continue;
    checked[index + 1] = absolute;
    return checked;
  }
  return checked;
}

void CheckTargetSwitch() {
  std::error_code error;
  const std::string workingFolder = std::filesystem::current_path(error).string();
  SetCmdLineParams(CheckedTargetParams(CmdLineParams(), workingFolder));
}

void EnsureLogFolder(const std::string& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return;
    throw EQDException(kLogFolderUnusable, {folder, ErrnoText(ENOTDIR)});
  }
  // Made 2770 inside a group-shared installation, so that every user's process logs there.
  if (!MakeSharedFolder(folder) && errno != EEXIST)
    throw EQDException(kLogFolderUnusable, {folder, ErrnoText(errno)});
}

}  // namespace halyard
