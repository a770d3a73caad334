// Where the program finds the user's folders (XDG base directories), its own executable and its
// runtime folder, and the few file-system questions the platform layer itself needs.
#pragma once

#include <string>

namespace halyard {

constexpr char PathDelim = '/';

// $HOME, else the home folder of the user's account entry.
std::string HomeDir();
// $XDG_CONFIG_HOME, else ~/.config. Like the other XDG folders, a relative value in the
// environment is ignored, as the base-directory rules require. No trailing delimiter.
std::string ConfigHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::string DataHome();
// $XDG_CACHE_HOME, else ~/.cache.
std::string CacheHome();
// $XDG_RUNTIME_DIR, else the private folder /tmp/halyard-runtime-<uid>, made with mode 0700 when
// missing. Raises EOSError when that folder cannot be made or is not a folder of this user (a
// link, or someone else's), since another user could then read or plant files in it.
std::string RuntimeDir();

// The full path the running program was started from and its file name without the folder; the
// same for the whole run, whatever happens to the file meanwhile (an upgrade over it, a move).
std::string ExecutablePath();
std::string ExecutableName();

// The folder of the program's own helper executables: the running executable's folder, unless
// this process named another with SetHelperProgramFolder (a program run from the build tree, a
// test or a benchmark, names the folder the build puts the program and its helpers in). No
// trailing delimiter.
std::string HelperProgramFolder();
void SetHelperProgramFolder(std::string folder);

// "" gives "/", as the class library does.
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Removes one trailing delimiter: "/" gives "".
std::string ExcludeTrailingPathDelimiter(const std::string& path);

// The folder part of a file name, without its trailing delimiter: "." when the name has no folder,
// "/" for a file in the root.
std::string FolderOfFile(const std::string& fileName);

// Makes the folder and every missing parent (new folders get mode 0777 less the umask). True when
// the folder exists afterwards; false for an empty path or when a part cannot be made.
bool ForceDirectories(const std::string& path);
// Group-shared folders. An installation that several users share lives in a folder writable by
// its group (2770): what the program makes inside it must stay usable by every member.
//
// The mode for a private file made in `folder`: 0660 when the folder is writable by its group,
// else 0600.
unsigned SharedFileMode(const std::string& folder);
// Makes one folder (its parent must exist), 2770 (exactly, whatever the umask) when its parent is
// writable by its group and its mode can be set; false with errno set when it is not made
// (EEXIST when it was there).
bool MakeSharedFolder(const std::string& folder);
// ForceDirectories, except that a folder made inside a folder writable by its group is made 2770
// (exactly, whatever the umask), so that the group's members can all write in it.
bool ForceSharedDirectories(const std::string& path);
// A regular file (after following links); folders are not files.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace halyard
