// Linux implementation of the user's folders, the executable path and basic file-system checks.
#include "platform/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/Exception.h"
#include "core/SysError.h"

namespace halyard {
namespace {

// An absolute path from the environment, or empty.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != PathDelim) return {};
  return ExcludeTrailingPathDelimiter(value);
}

std::string XdgFolder(const char* variable, const char* underHome) {
  std::string folder = AbsoluteEnv(variable);
  if (!folder.empty()) return folder;
  return IncludeTrailingPathDelimiter(HomeDir()) + underHome;
}

}  // namespace

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return ExcludeTrailingPathDelimiter(home);
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return ExcludeTrailingPathDelimiter(found->pw_dir);
  return "/";
}

std::string ConfigHome() {
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string DataHome() {
  return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string CacheHome() {
  return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::string RuntimeDir() {
  std::string folder = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (!folder.empty()) return folder;
  uid_t uid = getuid();
  folder = "/tmp/halyard-runtime-" + std::to_string(uid);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EOSError("Cannot create folder \"" + folder + "\". " + ErrnoText(errno));
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0)
    throw EOSError("Cannot create folder \"" + folder + "\". " + ErrnoText(errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != uid)
    throw EOSError("Folder \"" + folder + "\" is not a private folder of this user");
  if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0)
    throw EOSError("Cannot protect folder \"" + folder + "\". " + ErrnoText(errno));
  return folder;
}

namespace {

// The kernel's name for the program's file; a file taken away since reads "<path> (deleted)",
// and the mark is left out (a file really named so still exists under its whole name).
std::string ReadProgramLink() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) throw EOSError("Cannot find the program's file. " + ErrnoText(errno));
    if (static_cast<std::size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(length));
      constexpr std::string_view kGoneMark = " (deleted)";
      struct stat info;
      if (path.ends_with(kGoneMark) && stat(path.c_str(), &info) != 0)
        path.resize(path.size() - kGoneMark.size());
      return path;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ExecutablePath() {
  // The path the program was started from, read once. The kernel's link follows the file: an
  // upgrade that installs over the running program, or a move of it, would change the name, and
  // with it every file named after the program (its caches, its stores, its instance's socket):
  // saves would go to other files than the ones it read.
  static const std::string path = ReadProgramLink();
  return path;
}

namespace {

// Read at start-up, before anything could replace the program's file.
[[maybe_unused]] const bool gProgramPathRead = [] {
  try {
    (void)ExecutablePath();
  } catch (const Exception&) {
    // Asked again (and raised to the caller) at the first use.
  }
  return true;
}();

}  // namespace

std::string ExecutableName() {
  std::string path = ExecutablePath();
  return path.substr(path.rfind(PathDelim) + 1);
}

namespace {

struct THelperFolder {
  std::mutex Lock;
  std::string Folder;  // empty: the executable's own
};

THelperFolder& HelperFolder() {
  static THelperFolder folder;
  return folder;
}

}  // namespace

std::string HelperProgramFolder() {
  {
    THelperFolder& helper = HelperFolder();
    std::lock_guard guard(helper.Lock);
    if (!helper.Folder.empty()) return helper.Folder;
  }
  return FolderOfFile(ExecutablePath());
}

void SetHelperProgramFolder(std::string folder) {
  THelperFolder& helper = HelperFolder();
  std::lock_guard guard(helper.Lock);
  helper.Folder = ExcludeTrailingPathDelimiter(folder);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path.substr(0, path.size() - 1);
  return path;
}

std::string FolderOfFile(const std::string& fileName) {
  const std::size_t slash = fileName.rfind(PathDelim);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

namespace {

bool GroupWritable(const std::string& folder) {
  struct stat info {};
  return stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && (info.st_mode & S_IWGRP);
}

// Makes the folder and its missing parents; with `shared`, each one made inside a folder
// writable by its group is made 2770.
bool MakeFolders(const std::string& path, bool shared) {
  if (path.empty()) return false;
  std::string folder = ExcludeTrailingPathDelimiter(path);
  if (folder.empty() || DirectoryExists(folder)) return true;
  std::size_t slash = folder.rfind(PathDelim);
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash), shared))
    return false;
  // Another process may make the same folder at the same moment.
  const bool made = shared ? MakeSharedFolder(folder) : mkdir(folder.c_str(), 0777) == 0;
  return made || (errno == EEXIST && DirectoryExists(folder));
}

}  // namespace

unsigned SharedFileMode(const std::string& folder) {
  return GroupWritable(folder) ? 0660u : 0600u;
}

bool MakeSharedFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0777) != 0) return false;
  if (GroupWritable(FolderOfFile(ExcludeTrailingPathDelimiter(folder)))) {
    // The set-group-ID bit gives what is made inside the folder's group; the chmod puts back
    // the group's bits that the umask took. Where modes cannot be changed (some mounted file
    // systems) the folder stays as made: its owner writes in it in any case.
    static_cast<void>(chmod(folder.c_str(), 02770));
  }
  return true;
}

bool ForceDirectories(const std::string& path) {
  return MakeFolders(path, false);
}

bool ForceSharedDirectories(const std::string& path) {
  return MakeFolders(path, true);
}

bool FileExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace halyard
