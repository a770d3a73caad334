// Mutexes shared with other processes by name. The cross-process part is a lock file in the
// user's runtime folder held with an open-file-description (OFD) lock, which belongs to the open
// file rather than to the process, so it excludes other opens of the same file within this
// process too and is dropped by the kernel when a holder process ends. While a process holds the
// lock the file carries its process id; a holder that ends without releasing leaves that mark,
// which tells the next holder that the mutex was abandoned.
#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "core/CharClass.h"
#include "core/ScopedFd.h"
#include "core/SysError.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

constexpr const char* kLockFilePrefix = "halyard-mutex-";
constexpr const char* kLockFileSuffix = ".lock";
// Longer encoded names are cut and given a hash of the whole name, to stay inside the file-name
// limit of 255 bytes.
constexpr std::size_t kMaxEncodedName = 200;

bool NeedsEscape(unsigned char byte) {
  const char c = static_cast<char>(byte);
  return !(IsAsciiAlnum(c) || c == '.' || c == '_' || c == '-');
}

std::uint64_t Fnv1a64(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The name as a file name: bytes outside the safe set are written %XX, so distinct names never
// share a file and no name can reach outside the runtime folder.
std::string EncodeName(const std::string& name) {
  std::string encoded = PercentEncode(name, NeedsEscape);
  if (encoded.size() > kMaxEncodedName) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a64(name)));
    encoded = encoded.substr(0, kMaxEncodedName - 17) + hash;
  }
  return encoded;
}

// The lock file held with an OFD write lock over the whole file.
class TLockFileGate : public IProcessGate {
 public:
  TLockFileGate(const std::string& path, mode_t mode)
      : FFile(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode)) {
    if (!FFile) throw EOSError("Cannot open lock file \"" + path + "\". " + ErrnoText(errno));
    // The umask may have taken the group's bits from a file shared through its group.
    struct stat info {};
    if (fstat(FFile.Get(), &info) == 0 && info.st_uid == geteuid() &&
        (info.st_mode & 0777) != mode && fchmod(FFile.Get(), mode) != 0) {
      // The owner's own access is there in any case; the group's then waits for its owner.
    }
  }

  bool TryEnter(bool& abandoned) override {
    if (!SetLock(F_WRLCK)) return false;
    struct stat info {};
    abandoned = fstat(FFile.Get(), &info) == 0 && info.st_size > 0;
    const std::string mark = std::to_string(getpid()) + "\n";
    if (ftruncate(FFile.Get(), 0) != 0 ||
        pwrite(FFile.Get(), mark.data(), mark.size(), 0) != static_cast<ssize_t>(mark.size())) {
      // Without the mark a later abandonment would go unnoticed; the lock itself still holds.
    }
    return true;
  }

  void Leave(bool abandoned) override {
    if (!abandoned && ftruncate(FFile.Get(), 0) != 0) {
      // The mark stays; the next holder is then told of an abandonment that did not happen,
      // which is the safe side.
    }
    SetLock(F_UNLCK);
  }

 private:
  bool SetLock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file
    // Never F_OFD_SETLKW: the kernel lock is held here, and waits poll instead.
    return fcntl(FFile.Get(), F_OFD_SETLK, &lock) == 0;
  }

  TScopedFd FFile;
};

THandle CreateNamedMutexHandle(const std::string& name, const std::string& path, bool initialOwner,
                               std::uint32_t& status, mode_t mode = 0600) {
  return CreateGatedMutex(
      initialOwner, name, [&path, mode] { return std::make_unique<TLockFileGate>(path, mode); },
      status);
}

}  // namespace

std::string TNamedMutex::LockFilePath(const std::string& name) {
  return IncludeTrailingPathDelimiter(RuntimeDir()) + kLockFilePrefix + EncodeName(name) +
         kLockFileSuffix;
}

TNamedMutex::TNamedMutex(const std::string& name, bool initialOwner) {
  std::uint32_t status = ERROR_INVALID_HANDLE;
  THandle handle = CreateNamedMutexHandle(name, LockFilePath(name), initialOwner, status);
  SetCreated(std::move(handle), status);
}

TNamedMutex::TNamedMutex(const std::string& name, const std::string& lockFile, unsigned mode) {
  std::uint32_t status = ERROR_INVALID_HANDLE;
  THandle handle = CreateNamedMutexHandle(name, lockFile, false, status, mode & 0777);
  SetCreated(std::move(handle), status);
}

std::unique_ptr<TNamedMutex> TNamedMutex::CreateExisting(const std::string& name) {
  std::unique_ptr<TNamedMutex> mutex(new TNamedMutex());
  std::uint32_t status = ERROR_FILE_NOT_FOUND;
  THandle handle = OpenGatedMutex(name, status);
  if (!HandleIsValid(handle)) {
    const std::string path = LockFilePath(name);
    if (access(path.c_str(), F_OK) == 0) {
      handle = CreateNamedMutexHandle(name, path, false, status);
      if (status == ERROR_ALREADY_EXISTS) status = ERROR_SUCCESS;
    } else {
      status = ERROR_FILE_NOT_FOUND;
    }
  }
  mutex->SetCreated(std::move(handle), status);
  return mutex;
}

std::unique_ptr<TNamedMutex> MakeMutexBesideFile(const std::string& name,
                                                 const std::string& lockFile) {
  return std::make_unique<TNamedMutex>(name, lockFile, SharedFileMode(FolderOfFile(lockFile)));
}

}  // namespace halyard
