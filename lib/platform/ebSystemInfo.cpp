// Removable-drive test through the kernel's device tree, and the computer and user names.
#include "platform/ebSystemInfo.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <memory>

#include "platform/Paths.h"
#include "platform/WinComputerName.h"
#include "platform/WinSecurityUtils.h"

namespace halyard {
namespace {

// The folder part of a path: "/a/b" gives "/a", "/a" gives "/", "a" gives ".".
std::string ParentOf(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == PathDelim) trimmed.pop_back();
  std::size_t slash = trimmed.rfind(PathDelim);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return std::string(1, PathDelim);
  return trimmed.substr(0, slash);
}

// The "removable" flag file of a block device folder reads "1" for removable media.
bool RemovableFlagSet(const std::string& deviceFolder) {
  std::ifstream flag(deviceFolder + "/removable");
  char value = '0';
  return flag && (flag >> value) && value == '1';
}

}  // namespace

bool IsOnRemovableDrive(const std::string& path) {
  return IsOnRemovableDrive(path, "/sys");
}

bool IsOnRemovableDrive(const std::string& path, const std::string& sysfsRoot) {
  if (path.empty()) return false;
  // The folder may not have been made yet; its drive is the one of its nearest existing parent.
  std::string existing = path;
  struct stat info;
  while (stat(existing.c_str(), &info) != 0) {
    std::string parent = ParentOf(existing);
    if (parent == existing) return false;
    existing = parent;
  }
  std::string link = sysfsRoot + "/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                     std::to_string(minor(info.st_dev));
  std::unique_ptr<char, decltype(&free)> resolved(realpath(link.c_str(), nullptr), &free);
  if (!resolved) return false;
  std::string device = resolved.get();
  // A partition carries no flag of its own; its disk is the folder above it.
  if (FileExists(device + "/partition")) return RemovableFlagSet(ParentOf(device));
  return RemovableFlagSet(device);
}

std::string GetLocalComputerName() {
  return GetWindowsComputerName();
}

std::string GetCurrentUserName() {
  return GetWindowsUserName();
}

}  // namespace halyard
