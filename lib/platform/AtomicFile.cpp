// Files replaced whole through a temporary file beside the target.
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <random>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/IoFaultInjection.h"
#include "core/RetryOnEintr.h"
#include "core/SysError.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

// Attempts at a free temporary name before giving up (another writer would have to take each).
constexpr int kNameAttempts = 100;

std::string RandomSuffix() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uint64_t bits = generator();
  std::string suffix;
  for (int digit = 0; digit < 12; ++digit, bits >>= 4)
    suffix += HexDigit(static_cast<unsigned>(bits), THexCase::Lower);
  return suffix;
}

// "<folder>/.<name>.<random>.tmp": in the target's folder, so the rename stays on one file
// system, and hidden, so that nothing looking for such files takes a half-written one for one.
std::string TempNameBeside(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  return folder + "." + name + "." + RandomSuffix() + ".tmp";
}

std::string NameOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Whether `entry` is a temporary file name of the target called `name`.
bool IsTempNameOf(std::string_view entry, const std::string& name) {
  return !name.empty() && TemporaryFileTarget(entry) == name;
}

// The process's umask, read without changing it (umask() would change it for every thread).
mode_t CurrentUmask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  unsigned mask = 022;
  if (!status) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
  std::fclose(status);
  return static_cast<mode_t>(mask & 0777);
}

// A hooked call that the fault injection fails: its errno and the caller's failure value.
bool FaultFires() {
  if (!IoFaultDue()) return false;
  errno = IoFaultError();
  return true;
}

}  // namespace

TAtomicFileWriter::TAtomicFileWriter(const std::string& fileName, std::optional<unsigned> mode,
                                     TAtomicFileErrorRaiser raiser, TAtomicTarget target)
    : FFileName(fileName), FRaiser(raiser) {
  struct stat existing {};
  if (mode)
    FMode = *mode;
  else if (::stat(fileName.c_str(), &existing) == 0)
    FMode = existing.st_mode & 07777;
  else
    FMode = 0666 & ~CurrentUmask();
  if (target == TAtomicTarget::Replaced) {
    const std::string name = NameOf(fileName);
    RemoveUnheldTemporaryFiles(FolderOfFile(fileName),
                               [&](std::string_view entry) { return IsTempNameOf(entry, name); });
  } else {
    SweepWriterTemporariesOnce(FolderOfFile(fileName));
  }
  // The temporary file is its owner's alone while the content is written (a kill may leave it
  // behind); Commit gives it the target's mode right before the rename.
  for (int attempt = 0; attempt < kNameAttempts && !FFile; ++attempt) {
    FTempName = TempNameBeside(fileName);
    if (FaultFires()) Raise(errno, true);
    FFile.Reset(RetryOnEintr([&] {
      return ::open(FTempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }));
    if (!FFile && errno != EEXIST) Raise(errno, true);
    if (FFile && !HoldTemporaryFile(FFile.Get(), FTempName)) FFile.Close();
  }
  if (!FFile) Raise(EEXIST, true);
}

TAtomicFileWriter::~TAtomicFileWriter() {
  if (FCommitted) return;
  // Removed while still held, so that no sweeper takes it for abandoned first.
  ::unlink(FTempName.c_str());
  FFile.Close();
}

void TAtomicFileWriter::Raise(int error, bool creating) {
  if (FRaiser) FRaiser(FFileName, error);
  const std::string text = "file \"" + FFileName + "\". " + ErrnoText(error);
  if (creating) throw EFCreateError("Cannot create " + text);
  throw EWriteError("Cannot write " + text);
}

std::int64_t TAtomicFileWriter::Read(void* buffer, std::int64_t count) {
  if (!FFile) return 0;
  std::int64_t total = 0;
  char* target = static_cast<char*>(buffer);
  while (total < count) {
    const ssize_t got = RetryOnEintr([&] {
      return ::read(FFile.Get(), target + total, static_cast<std::size_t>(count - total));
    });
    if (got <= 0) break;
    total += got;
  }
  return total;
}

std::int64_t TAtomicFileWriter::Write(const void* buffer, std::int64_t count) {
  if (!FFile || FCommitted) return 0;
  std::int64_t total = 0;
  const char* source = static_cast<const char*>(buffer);
  while (total < count) {
    const ssize_t put = FaultFires() ? -1 : RetryOnEintr([&] {
      return ::write(FFile.Get(), source + total, static_cast<std::size_t>(count - total));
    });
    if (put <= 0) {
      if (FWriteError == 0) FWriteError = put < 0 ? errno : EIO;
      // Raised here, naming the file and the reason: a caller's WriteBuffer would otherwise
      // tell only "Stream write error".
      Raise(FWriteError, false);
    }
    total += put;
  }
  return total;
}

std::int64_t TAtomicFileWriter::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t position = FFile ? ::lseek(FFile.Get(), offset, whence) : -1;
  if (position < 0) throw EStreamError("Invalid stream position");
  return position;
}

std::int64_t TAtomicFileWriter::Size() {
  struct stat info {};
  if (!FFile || ::fstat(FFile.Get(), &info) != 0) return TStream::Size();
  return info.st_size;
}

void TAtomicFileWriter::SetSize(std::int64_t newSize) {
  if (!FFile || FCommitted) Raise(EBADF, false);
  if (newSize < 0) Raise(EINVAL, false);
  if (FaultFires() || RetryOnEintr([&] { return ::ftruncate(FFile.Get(), newSize); }) != 0)
    Raise(errno, false);
  if (Position() > newSize) Seek(0, soEnd);
}

TScopedFd TAtomicFileWriter::OpenForReading() {
  if (!FFile || FCommitted) Raise(EBADF, true);
  // The descriptor's own entry in /proc leads to the open file itself, not to a name.
  const std::string own = "/proc/self/fd/" + std::to_string(FFile.Get());
  TScopedFd reading(RetryOnEintr([&] { return ::open(own.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!reading) Raise(errno, true);
  return reading;
}

void TAtomicFileWriter::Commit() {
  if (FCommitted) return;
  if (!FFile) Raise(EBADF, false);
  if (FWriteError != 0) Raise(FWriteError, false);
  if (::fchmod(FFile.Get(), FMode) != 0) Raise(errno, false);
  if (FaultFires() || ::fsync(FFile.Get()) != 0) Raise(errno, false);
  // The lock belongs to the open file, not the descriptor: a duplicate keeps it past the close
  // until the rename has taken the temporary name away.
  FHold.Reset(::fcntl(FFile.Get(), F_DUPFD_CLOEXEC, 0));
  if (FaultFires() || FFile.Close() != 0) Raise(errno, false);
  if (FaultFires() || ::rename(FTempName.c_str(), FFileName.c_str()) != 0) Raise(errno, false);
  FCommitted = true;
  FHold.Close();
  // Makes the rename itself durable; the new content is in place whatever this gives.
  TScopedFd folder(::open(FolderOfFile(FFileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.Get());
}

bool TAtomicFileWriter::CommitAsNewFile(const std::string& fileName) {
  if (FCommitted) Raise(EEXIST, false);
  if (!FFile) Raise(EBADF, false);
  if (FWriteError != 0) Raise(FWriteError, false);
  if (!FSynced) {
    if (::fchmod(FFile.Get(), FMode) != 0) Raise(errno, false);
    if (FaultFires() || ::fsync(FFile.Get()) != 0) Raise(errno, false);
    FSynced = true;
  }
  // The name is taken by the finished file itself: a name that exists is left to its owner, and a
  // writer killed before this leaves no file under it. The temporary stays open (and locked)
  // until it has a name, so a failed attempt can try the next one.
  if (FaultFires()) Raise(errno, false);
  if (::renameat2(AT_FDCWD, FTempName.c_str(), AT_FDCWD, fileName.c_str(), RENAME_NOREPLACE) !=
      0) {
    if (errno == EEXIST) return false;
    // A file system without the flag: a second link is as exclusive.
    if (errno != EINVAL && errno != ENOSYS) Raise(errno, false);
    if (::link(FTempName.c_str(), fileName.c_str()) != 0) {
      if (errno == EEXIST) return false;
      Raise(errno, false);
    }
    ::unlink(FTempName.c_str());
  }
  FCommitted = true;
  FFileName = fileName;
  FFile.Close();
  TScopedFd folder(::open(FolderOfFile(FFileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.Get());
  return true;
}

std::string_view TemporaryFileTarget(std::string_view entry) {
  constexpr std::size_t kDigits = 12;
  constexpr std::string_view kSuffix = ".tmp";
  // "." name "." digits ".tmp", with a name of at least one byte.
  if (entry.size() < 1 + 1 + 1 + kDigits + kSuffix.size() || entry[0] != '.' ||
      !entry.ends_with(kSuffix))
    return {};
  const std::size_t digits = entry.size() - kSuffix.size() - kDigits;
  if (entry[digits - 1] != '.') return {};
  for (char c : entry.substr(digits, kDigits))
    if (!IsHexDigit(c)) return {};
  return entry.substr(1, digits - 2);
}

bool HoldTemporaryFile(int fd, const std::string& name) {
  if (RetryOnEintr([&] { return ::flock(fd, LOCK_EX); }) != 0) return true;  // unlocked, still ours
  // A sweeper that locked the file before us may have removed it.
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(name.c_str(), &named) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void RemoveUnheldTemporaryFiles(const std::string& folder,
                                const std::function<bool(std::string_view)>& isTemporary,
                                std::chrono::seconds minimumAge) {
  const std::int64_t newestRemoved = static_cast<std::int64_t>(::time(nullptr)) - minimumAge.count();
  std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
  if (!entries) return;
  const int folderFd = ::dirfd(entries.get());
  while (const dirent* entry = ::readdir(entries.get())) {
    if (!isTemporary(entry->d_name)) continue;
    TScopedFd file(::openat(folderFd, entry->d_name,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (minimumAge.count() > 0 && static_cast<std::int64_t>(opened.st_mtime) > newestRemoved)
      continue;
    // A live writer holds its file; the lock is dropped with its last descriptor.
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat named {};
    if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      ::unlinkat(folderFd, entry->d_name, 0);
  }
}

void WriteFileAtomically(const std::string& fileName, std::string_view bytes,
                         std::optional<unsigned> mode, TAtomicFileErrorRaiser raiser,
                         TAtomicTarget target) {
  TAtomicFileWriter writer(fileName, mode, raiser, target);
  writer.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  writer.Commit();
}

namespace {

bool IsWriterTemporary(std::string_view entry) {
  return !TemporaryFileTarget(entry).empty();
}

}  // namespace

void RemoveStaleWriterTemporaries(const std::string& folder, std::chrono::seconds minimumAge) {
  RemoveUnheldTemporaryFiles(folder, IsWriterTemporary, minimumAge);
}

void SweepWriterTemporariesOnce(const std::string& folder) {
  static std::mutex sweptLock;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> guard(sweptLock);
    if (!swept.insert(folder).second) return;
  }
  RemoveUnheldTemporaryFiles(folder, IsWriterTemporary);
}

}  // namespace halyard
