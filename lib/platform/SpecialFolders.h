// The user's documents folder, local application-data folder and the folder programs are
// installed under.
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

// The documents folder a user-dirs.dirs file names, "$HOME" read as `homeDir`; empty when the
// file cannot be read or names none.
std::string DocumentsDirFromUserDirs(const std::string& fileName, const std::string& homeDir);

}  // namespace halyard
