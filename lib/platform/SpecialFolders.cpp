// The user's documents and application-data folders from the XDG rules, and the installation
// prefix.
#include "platform/SpecialFolders.h"

#include <fstream>

#include "platform/Paths.h"

#ifndef HALYARD_INSTALL_PREFIX
#define HALYARD_INSTALL_PREFIX "/usr/local"
#endif

namespace halyard {
namespace {

constexpr const char* kUserDirsFile = "user-dirs.dirs";
constexpr const char* kDocumentsKey = "XDG_DOCUMENTS_DIR";
constexpr const char* kDesktopKey = "XDG_DESKTOP_DIR";
constexpr const char* kHomeVariable = "$HOME";

}  // namespace

std::string GetMyDocumentsFolder() {
  std::string home = HomeDir();
  std::string documents =
      DocumentsDirFromUserDirs(IncludeTrailingPathDelimiter(ConfigHome()) + kUserDirsFile, home);
  return documents.empty() ? home : documents;
}

std::string GetLocalAppDataFolder() {
  return DataHome();
}

std::string GetProgramFilesFolder() {
  return HALYARD_INSTALL_PREFIX;
}

std::string UserDirFromUserDirs(const std::string& fileName, const std::string& key,
                                const std::string& homeDir) {
  std::ifstream file(fileName);
  std::string line;
  std::string folder;
  while (std::getline(file, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::size_t equals = line.find('=', start);
    if (equals == std::string::npos || line.substr(start, equals - start) != key)
      continue;
    std::string value = line.substr(equals + 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // The format allows only "$HOME/..." and absolute paths.
    std::string homePrefix = kHomeVariable;
    if (value == homePrefix)
      folder = homeDir;
    else if (value.rfind(homePrefix + PathDelim, 0) == 0)
      folder = IncludeTrailingPathDelimiter(homeDir) + value.substr(homePrefix.size() + 1);
    else if (!value.empty() && value[0] == PathDelim)
      folder = value;
  }
  return ExcludeTrailingPathDelimiter(folder);
}

std::string DocumentsDirFromUserDirs(const std::string& fileName, const std::string& homeDir) {
  return UserDirFromUserDirs(fileName, kDocumentsKey, homeDir);
}

std::string DesktopDirFromUserDirs(const std::string& fileName, const std::string& homeDir) {
  return UserDirFromUserDirs(fileName, kDesktopKey, homeDir);
}

std::string GetDesktopFolder() {
  std::string home = HomeDir();
  std::string desktop =
      DesktopDirFromUserDirs(IncludeTrailingPathDelimiter(ConfigHome()) + kUserDirsFile, home);
  return desktop.empty() ? IncludeTrailingPathDelimiter(home) + "Desktop" : desktop;
}

}  // namespace halyard
