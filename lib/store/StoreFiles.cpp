// Modes of the stores' files and the clean-up of abandoned import scratch files.
#include "store/StoreFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/IoFaultInjection.h"
#include "core/RetryOnEintr.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "platform/Paths.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

constexpr const char* kJournalSuffix = "-journal";
// The byte a scratch file's builder locks. SQLite locks only bytes from 1 GiB on, so this lock
// never meets the database's own.
constexpr off_t kScratchLockByte = 0;

std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "<database>.<GUID>" as TImportScratchFile names it: a GUID of 8-4-4-4-12 hex digits after the
// last dot, and a database name before it.
bool IsScratchStem(const std::string& stem) {
  constexpr std::size_t kGuidLength = 36;
  if (stem.size() < kGuidLength + 2 || stem[stem.size() - kGuidLength - 1] != '.') return false;
  const std::string guid = stem.substr(stem.size() - kGuidLength);
  for (std::size_t index = 0; index < guid.size(); ++index) {
    const bool hyphen = index == 8 || index == 13 || index == 18 || index == 23;
    if (hyphen ? guid[index] != '-' : !IsHexDigit(guid[index])) return false;
  }
  return true;
}

bool LockScratchByte(int file) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kScratchLockByte;
  lock.l_len = 1;
  return fcntl(file, F_OFD_SETLK, &lock) == 0;
}

// Removes the scratch file unless a live process holds its lock.
void RemoveIfAbandoned(const std::string& path) {
  TScopedFd file(RetryOnEintr([&] { return open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW); }));
  if (!file || !LockScratchByte(file.Get())) return;
  unlink(path.c_str());
  unlink((path + kJournalSuffix).c_str());
}

}  // namespace

// Renames `source` to `target` unless `target` exists; false when it exists or the rename fails.
bool RenameNoReplace(const std::string& source, const std::string& target) {
  if (IoFaultDue()) {
    errno = IoFaultError();
    return false;
  }
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: a hard link fails just the same when the target
  // exists.
  if (link(source.c_str(), target.c_str()) != 0) return false;
  unlink(source.c_str());
  return true;
}


// Moves the finished database into place unless some other process made the file meanwhile;
// false then, and the caller's copy is dropped.
bool MoveDatabaseIntoPlace(const std::string& source, const std::string& target) {
  if (RenameNoReplace(source, target)) return true;
  if (FileExists(target)) return false;
  throw EOSError("Cannot move settings database \"" + source + "\" to \"" + target + "\". " +
                 ErrnoText(errno));
}


mode_t StoreFileMode(const std::string& folder) {
  return static_cast<mode_t>(SharedFileMode(folder));
}

bool CreateStoreFile(const std::string& fileName) {
  const mode_t mode = StoreFileMode(FolderOf(fileName));
  TScopedFd file(RetryOnEintr(
      [&] { return open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); }));
  if (!file) return errno == EEXIST;
  return fchmod(file.Get(), mode) == 0;  // the umask must not narrow a group's file
}

bool ApplyStoreFileMode(const std::string& fileName) {
  return chmod(fileName.c_str(), StoreFileMode(FolderOf(fileName))) == 0;
}

TImportScratchFile::TImportScratchFile(const std::string& databaseFile)
    : FPath(databaseFile + "." + NewGUIDText() + kImportingSuffix) {
  const mode_t mode = StoreFileMode(FolderOf(FPath));
  FFile.Reset(RetryOnEintr(
      [&] { return open(FPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode); }));
  if (!FFile)
    throw EOSError("Cannot create settings database \"" + FPath + "\". " + ErrnoText(errno));
  fchmod(FFile.Get(), mode);
  LockScratchByte(FFile.Get());
}

TImportScratchFile::~TImportScratchFile() {
  unlink(FPath.c_str());
  unlink((FPath + kJournalSuffix).c_str());
  // Closed last: the lock keeps other processes' clean-up away until the file is gone.
  FFile.Close();
}

void RemoveAbandonedImports(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(folder.empty() ? "." : folder.c_str()),
                                              closedir);
  if (!entries) return;
  const std::string prefix = IncludeTrailingPathDelimiter(folder);
  const std::string importing = kImportingSuffix;
  const std::string journal = importing + kJournalSuffix;
  while (const dirent* entry = readdir(entries.get())) {
    const std::string name = entry->d_name;
    if (EndsWith(name, importing)) {
      if (IsScratchStem(name.substr(0, name.size() - importing.size())))
        RemoveIfAbandoned(prefix + name);
    } else if (EndsWith(name, journal)) {
      const std::string scratch = name.substr(0, name.size() - std::string(kJournalSuffix).size());
      if (IsScratchStem(scratch.substr(0, scratch.size() - importing.size())) &&
          !FileExists(prefix + scratch))
        unlink((prefix + name).c_str());
    }
  }
}

}  // namespace halyard
