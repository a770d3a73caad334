// The user's documents and desktop folders, local application-data folder and the folder
// programs are installed under.
#pragma once

#include <string>

namespace halyard {

// The user's documents folder: XDG_DOCUMENTS_DIR of the user's user-dirs.dirs file, else the
// home folder, as the XDG user-directory rules prescribe.
std::string GetMyDocumentsFolder();
// The user's local application-data folder: the XDG data folder ($XDG_DATA_HOME).
std::string GetLocalAppDataFolder();
// The installation prefix the program was built for (HALYARD_INSTALL_PREFIX, /usr/local unless
// the build names another).
std::string GetProgramFilesFolder();

// The user's desktop folder: XDG_DESKTOP_DIR of the user's user-dirs.dirs file, else "Desktop"
// in the home folder.
std::string GetDesktopFolder();

// The folder a user-dirs.dirs file names under `key` (the last line naming it wins), "$HOME"
// read as `homeDir`; empty when the file cannot be read or names none usable (the format allows
// only "$HOME/..." and absolute paths).
std::string UserDirFromUserDirs(const std::string& fileName, const std::string& key,
                                const std::string& homeDir);
// UserDirFromUserDirs for XDG_DOCUMENTS_DIR and for XDG_DESKTOP_DIR.
std::string DocumentsDirFromUserDirs(const std::string& fileName, const std::string& homeDir);
std::string DesktopDirFromUserDirs(const std::string& fileName, const std::string& homeDir);

}  // namespace halyard
