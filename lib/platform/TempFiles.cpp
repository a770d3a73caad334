// Temporary and junk folders under the registered base folder, and the system's temporary folder.
#include "platform/TempFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "core/ebLogIntf.h"
#include "platform/Paths.h"
#include "platform/WinTempFiles.h"
#include "platform/ebSystemInfo.h"

namespace halyard {
namespace {

constexpr const char* kCannotCreateDirectory = "Cannot create directory '%s'";
constexpr const char* kFunctionAlreadyAssigned =
    "TempFiles Base directory function is already assigned";
constexpr const char* kFunctionNotAssigned =
    "TempFiles Base directory function is not assigned or has already been registered";
constexpr int kNumberedFolders = 1000;
constexpr const char* kSystemTempFolderPrefix = "halyard-";

// The registered function and the last base folder, shared by every thread.
struct TTempFilesState {
  std::mutex Lock;
  TTempBaseDirectoryFunction BaseFunction;
  std::string BaseDirectory;
};

TTempFilesState& State() {
  static TTempFilesState state;
  return state;
}

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// Makes one folder level. True when it was made or already is a folder, so that threads or
// processes making the same folder at once all succeed.
bool MakeFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0777) == 0) return true;
  return errno == EEXIST && DirectoryExists(folder);
}

// The program's own folder in the system's temporary folder, which every local user may write
// into: made only for this user (0700), and refused when someone else placed a file, a link or a
// folder of theirs under its name.
std::string OwnFolderInSystemTemp() {
  const std::string folder = IncludeTrailingPathDelimiter(GetSystemTempDirectory()) +
                             kSystemTempFolderPrefix + std::to_string(::geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EQDException(kCannotCreateDirectory, {folder});
  CheckOwnFolder(folder);
  return folder;
}

int RandomFolderNumber() {
  thread_local std::mt19937 generator(std::random_device{}());
  return std::uniform_int_distribution<int>(0, kNumberedFolders - 1)(generator);
}

}  // namespace

void RegisterTempBaseDirectoryFunction(TTempBaseDirectoryFunction function) {
  TTempFilesState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  if (state.BaseFunction) throw EQDException(kFunctionAlreadyAssigned);
  state.BaseFunction = std::move(function);
}

void UnregisterTempBaseDirectoryFunction() {
  TTempFilesState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  if (!state.BaseFunction) throw EQDException(kFunctionNotAssigned);
  state.BaseFunction = nullptr;
}

void FinalizeTempFiles() {
  TTempFilesState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  state.BaseFunction = nullptr;
  state.BaseDirectory.clear();
}

std::string GetTempBaseDirectory() {
  TTempFilesState& state = State();
  TTempBaseDirectoryFunction function;
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (!state.BaseFunction) {
      if (!state.BaseDirectory.empty()) return state.BaseDirectory;
      return CurrentDirectory();
    }
    function = state.BaseFunction;
  }
  // Called outside the lock: the function may itself ask for a folder of this unit.
  std::string folder = function();
  std::lock_guard<std::mutex> guard(state.Lock);
  state.BaseDirectory = folder;
  return folder;
}

void CheckOwnFolder(const std::string& folder) {
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) throw EQDException(kCannotCreateDirectory, {folder});
  if (S_ISLNK(status.st_mode)) throw EQDException(kFolderIsALink, {folder});
  if (!S_ISDIR(status.st_mode)) throw EQDException(kFolderIsNoFolder, {folder});
  // A folder that another user owns, or may write into, may already hold what they placed there
  // under a name the program is about to use: it is not made private by changing its mode now.
  if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    throw EQDException(kFolderNotPrivate, {folder});
  if ((status.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
    throw EQDException(kFolderNotPrivate, {folder});
}

namespace {

bool IsInside(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder.back() == PathDelim || path[folder.size()] == PathDelim);
}

// The user's home folder as written, and with its links resolved; empty when there is none.
std::string HomeFolder() {
  std::string home = ExcludeTrailingPathDelimiter(EnvValue("HOME"));
  if (home.empty() || home[0] != PathDelim) {
    home.clear();
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == PathDelim)
      home = ExcludeTrailingPathDelimiter(found->pw_dir);
  }
  return home;
}

std::string Resolved(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string result = real;
  std::free(real);
  return result;
}

// Whether another user could change what the folder entry `status` holds: a folder (or link) not
// this user's or root's, or a folder group or others may write into, unless root owns it with its
// sticky bit set (there no one may rename or remove another's entries). A link's own mode
// means nothing: only its owner and its folder decide who may change it.
bool OthersMayChange(const struct stat& status) {
  const uid_t owner = status.st_uid;
  if (owner != ::geteuid() && owner != 0) return true;
  if (S_ISLNK(status.st_mode)) return false;
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  return !(owner == 0 && (status.st_mode & S_ISVTX) != 0);
}

// Checks `path` (absolute, without links to follow when `resolved`) and each folder above it up
// to `home` when it lies inside that, else up to the root.
void CheckChain(const std::string& path, const std::string& home) {
  const bool inHome = IsInside(path, home) || path == home;
  std::string folder = path;
  for (;;) {
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0) throw EQDException(kCannotCreateDirectory, {folder});
    if (OthersMayChange(status)) throw EQDException(kFolderChainNotPrivate, {folder});
    if ((inHome && folder == home) || folder == std::string(1, PathDelim)) return;
    const std::size_t slash = folder.find_last_of(PathDelim);
    folder = slash == 0 ? std::string(1, PathDelim) : folder.substr(0, slash);
  }
}

}  // namespace

void CheckFolderChainPrivate(const std::string& folder) {
  std::string path = ExcludeTrailingPathDelimiter(folder);
  if (path.empty() || path[0] != PathDelim)
    path = IncludeTrailingPathDelimiter(CurrentDirectory()) + path;
  // As written (a link on the way is judged by its owner and its folder), then with its links
  // resolved (the folders it leads to).
  CheckChain(path, HomeFolder());
  const std::string real = Resolved(path);
  if (real.empty()) throw EQDException(kCannotCreateDirectory, {folder});
  if (real != path) CheckChain(real, Resolved(HomeFolder()));
}

void CheckTrustedFolder(const std::string& folder) {
  const std::string path = ExcludeTrailingPathDelimiter(folder);
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
    throw EQDException(kFolderIsALink, {path});
  CheckFolderChainPrivate(path);
}

std::string TrustedFolderRefusal(const std::string& folder, const char* location,
                                 const char* format) {
  try {
    CheckTrustedFolder(folder);
    return {};
  } catch (const Exception& e) {
    // NOLINT(bugprone-empty-catch): the caller goes on without the folder
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(2, location, Format(format, {folder, e.Message()}));
    });
    return e.Message();
  }
}

TScopedFd OpenPrivateFolder(const std::string& folder) {
  CheckFolderChainPrivate(folder);
  CheckOwnFolder(folder);
  TScopedFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened) {
    if (errno == ELOOP) throw EQDException(kFolderIsALink, {folder});
    throw EQDException(kCannotCreateDirectory, {folder});
  }
  // What was opened is judged again: the name may have changed between the check and the open.
  struct stat status {};
  if (::fstat(opened.Get(), &status) != 0 || status.st_uid != ::geteuid() ||
      (status.st_mode & 077) != 0)
    throw EQDException(kFolderNotPrivate, {folder});
  return opened;
}

std::string GetTempDirectory() {
  std::string folder = IncludeTrailingPathDelimiter(GetTempBaseDirectory()) + "Temp";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EQDException(kCannotCreateDirectory, {folder});
  CheckOwnFolder(folder);
  return folder;
}

std::string CreateUniqueTempSubdirectory() {
  std::string parent = IncludeTrailingPathDelimiter(GetTempDirectory());
  // mkdir itself decides whether a name is free, so two threads never get the same folder. The
  // numbers are tried from a random start and at most once each, so the search ends even when
  // every name is taken.
  int start = RandomFolderNumber();
  std::string folder;
  for (int attempt = 0; attempt < kNumberedFolders; ++attempt) {
    folder = parent + std::to_string((start + attempt) % kNumberedFolders);
    if (mkdir(folder.c_str(), 0777) == 0) return folder;
    if (errno != EEXIST) break;
  }
  throw EQDException(kCannotCreateDirectory, {folder});
}

std::string GetSystemTempDirectory() {
  std::string folder = EnvValue("TEMP");
  if (folder.empty()) folder = EnvValue("TMP");
  if (!folder.empty()) return folder;
  // On this platform TEMP and TMP are seldom set; the system's own temporary folder stands in
  // for them rather than the program's folder.
  folder = ExcludeTrailingPathDelimiter(GetWindowsTempPath());
  return folder.empty() ? std::string(1, PathDelim) : folder;
}

std::string GetLocalTempDirectory() {
  return GetLocalTempDirectory(IsOnRemovableDrive);
}

std::string GetLocalTempDirectory(bool (*isRemovable)(const std::string& path)) {
  std::string folder = GetTempDirectory();
  if (isRemovable(folder)) return OwnFolderInSystemTemp();
  return folder;
}

std::string GetJunkDirectory(bool create) {
  std::string junk = EnvValue("JUNK");
  if (!junk.empty()) return junk;
  std::string folder = IncludeTrailingPathDelimiter(GetTempBaseDirectory()) + "junk" + PathDelim;
  if (create && !DirectoryExists(folder) && !MakeFolder(ExcludeTrailingPathDelimiter(folder)))
    throw EQDException(kCannotCreateDirectory, {folder});
  return folder;
}

std::string NewTempFileName(const std::string& prefix) {
  return CreateTempFileName(prefix);
}

std::string GetWindowsTempPath() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == PathDelim) return IncludeTrailingPathDelimiter(tmpdir);
  return "/tmp/";
}

}  // namespace halyard
