// Facts about the machine: whether a path lies on a removable drive, and the computer and user
// names.
#pragma once

#include <string>

namespace halyard {

// True when the block device that holds `path` (or its nearest existing parent) is marked
// removable by the kernel. False when that cannot be told, as for network and memory file
// systems.
bool IsOnRemovableDrive(const std::string& path);
// The same, reading the kernel's device tree under `sysfsRoot` in place of /sys.
bool IsOnRemovableDrive(const std::string& path, const std::string& sysfsRoot);

// GetWindowsComputerName.
std::string GetLocalComputerName();
// GetWindowsUserName.
std::string GetCurrentUserName();

}  // namespace halyard
