// Files installed beside the program: replaced whole with the old content kept under a stamped
// name, recorded in the uninstall list, and the resource installers that place the program's
// carried files at start-up.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

class TScopedFd;
class TStream;

inline constexpr const char* kInstallParam = "install";
inline constexpr const char* kInstallPathParam = "-install_path";
inline constexpr const char* kInstallDllsSwitch = "installdlls";
inline constexpr const char* kUninstallResourcesSwitch = "uninstall";
inline constexpr const char* kUpdatedInfix = ".UPDATED.";

// The folder of "install=<path>", else "-install_path=<folder>", else the executable's; with a
// trailing "/".
std::string GetInstallFolder(const std::vector<std::string>& params);
// The uninstall list of that folder.
std::string GetUninstallListFileName(const std::vector<std::string>& params);

// The 14-digit local-time stamp of replacement names ("yyyymmddhhnnss").
std::string ReplacementStamp();

// Appends `path` to the list at `listPath` (created when missing); an empty path is ignored.
void RecordInstalledFile(const std::string& listPath, const std::string& path);
// Deletes the listed files (the uninstall switch); what cannot be deleted stays listed.
void RemoveInstalledFiles(const std::string& listPath);

// Replaces `target` with `content` (from position 0) so that a failure at any step leaves it
// as it was: the copy goes to a temporary file beside it (the target's mode, else 0755) and
// reaches the disk, the old file is hard-linked as target + `oldInfix` + stamp, and the copy is
// renamed over the target. Answers the old file's new name, "" when there was none. Raises
// EFCreateError or EWriteError when the copy cannot be written, EOSError when the old file
// cannot be linked; the target is then unchanged and nothing of the attempt is left. With
// `written`, that receives a read-only descriptor of the new file, opened without its name, so
// that what is used of it afterwards is the file written whatever later takes the target's name.
std::string ReplaceFileKeepingOld(TStream& content, const std::string& target,
                                  const std::string& oldInfix, TScopedFd* written = nullptr);

// Replaces `fileName` with `stream` and records it; the old content's copy is removed at once
// (a running program keeps its open file) and recorded only when that fails.
void ReplaceFileFromStream(TStream& stream, const std::string& fileName,
                           const std::string& listPath);
// ReplaceFileFromStream unless `fileName` holds the same content (CRC32OfStream from 0).
void InstallFileIfChanged(const std::string& fileName, TStream& stream,
                          const std::string& listPath);
// Deletes the files fileName + "*" + infix + "*" of fileName's folder (never folders); failures
// are ignored.
void DeleteReplacementLeftovers(const std::string& fileName, const std::string& infix);
// The ".UPDATED." leftovers.
void DeleteUpdatedLeftovers(const std::string& fileName);

// The program's carried files: compiled-in byte arrays under their resource names.
void RegisterInstallResource(const std::string& resourceName, std::string_view bytes);
// Installs the resource (its name without folder and extension) as `fileName`; zipped: the
// archive entry named like fileName's file name. Raises EQDException "Resource %s not found" for a
// missing resource, Exception for a missing entry.
void InstallFileFromResource(const std::string& resourceName, const std::string& fileName,
                             bool zipped, const std::string& listPath);

// An installer: writes its files into the folder (ending with "/") through
// InstallFileFromResource.
using TResourceInstaller = std::function<void(const std::string& folder, const std::string& listPath)>;
void RegisterResourceInstaller(TResourceInstaller installer);
// Runs the installers in registration order under the registry's lock (an installer that
// registers another raises the lock's re-entry error).
void RunResourceInstallers(const std::string& folder, const std::string& listPath);
// Removes every installer (tests).
void ClearResourceInstallers();

enum class TStartupInstall { Skipped, InstalledOnly, Installed };
// The start-up step: nothing with "uninstall"; with "installdlls" the installers run and the
// caller ends the process with exit code 0 (InstalledOnly); otherwise they run (Installed).
TStartupInstall RunStartupResourceInstallers(const std::vector<std::string>& params);

}  // namespace halyard
