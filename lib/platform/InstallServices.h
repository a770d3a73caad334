// The installer's and the upgrade's services the program calls from its command line: the
// uninstall clean-up of the files the installer recorded, and the seam through which the
// automatic upgrade is reached once it is installed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// The installer's bookkeeping list: ".uninstall" in the folder of the program's executable,
// beside the files it installed. One file name a line; a relative name is taken against the
// list's folder.
inline constexpr const char* kUninstallListName = ".uninstall";
std::string UninstallListPath();
// The list of an installation in `installFolder`.
std::string UninstallListPath(const std::string& installFolder);

// The names of a list's text: one a line, line ends LF or CR LF (a name never ends in CR, so
// the names written back read back the same), empty lines skipped.
std::vector<std::string> ParseUninstallList(std::string_view text);

struct TUninstallOutcome {
  bool ListFound = false;
  std::vector<std::string> Deleted;
  // The names that could not be deleted, written back to the list.
  std::vector<std::string> Kept;
};

// Deletes every file the list at `listPath` names that exists, writes back the names that could
// not be deleted, or deletes the list when all went. Names are taken literally (no patterns);
// only files are deleted: a folder named in the list stays and is kept in it, and a symbolic
// link is removed itself, never what it points to. A line holding a NUL byte names no file: it
// is left alone, and the list set aside beside itself (SetAsideUnreadableFile) before the names
// kept are written. Raises EOSError when the list cannot be read, set aside or written back.
TUninstallOutcome ProcessUninstallList(const std::string& listPath);

// The automatic upgrade, installed by its subsystem when it starts.
class IUpgradeService {
 public:
  virtual ~IUpgradeService() = default;
  // Discovers the servers (network discovery only when `networkDiscovery`, plus the configured
  // servers) and tries an upgrade from them.
  virtual void DiscoverAndTryUpgrade(bool networkDiscovery) = 0;
  // True when an upgrade found at start-up takes over; the caller then ends the process.
  virtual bool CheckUpgradeNow() = 0;
};

// Installs (or, with nullptr, removes) the upgrade service; safe from any thread.
void SetUpgradeService(std::shared_ptr<IUpgradeService> service);
std::shared_ptr<IUpgradeService> InstalledUpgradeService();

}  // namespace halyard
