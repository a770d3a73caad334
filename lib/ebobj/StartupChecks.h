// Checks of the program's start-up switches and folders, made before anything relies on them, so
// that a mistyped switch ends the start with a clear error instead of a run that silently keeps
// its data or its log somewhere unexpected.
#pragma once

#include <string>
#include <vector>

namespace halyard {

inline constexpr const char* kTargetNeedsAFile =
    "The switch \"target\" must name the settings file in the data folder, not \"%s\"";
inline constexpr const char* kLogFolderUnusable = "The log folder \"%s\" cannot be used: %s";

// `params` with the value of the "target" switch made absolute against `workingFolder`, so that
// the data folder does not move with the working folder. Raises EQDException kTargetNeedsAFile
// when the value is empty or ends in "/" (it names a folder, and the settings file would be
// named ".db3"). Without the switch, `params` unchanged.
std::vector<std::string> CheckedTargetParams(const std::vector<std::string>& params,
                                             const std::string& workingFolder);
// CheckedTargetParams on the program's own parameters and the current working folder.
void CheckTargetSwitch();

// Makes the log folder when it is missing. Raises EQDException kLogFolderUnusable with the
// system's reason when it cannot be made or something other than a folder has its name, since
// the program would otherwise run without a log.
void EnsureLogFolder(const std::string& folder);

}  // namespace halyard
