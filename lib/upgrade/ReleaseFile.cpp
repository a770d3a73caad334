// A release's file between its download and its use, through one descriptor.
#include "upgrade/ReleaseFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "upgrade/ebHash2.h"

namespace halyard {
namespace {

// Reads the source and writes every byte read into the copy, so that a digest taken while
// reading is the digest of the copy.
class TCopyingReader : public TStream {
 public:
  // Keeps references only, so both streams must outlive the reader; CopyWithDigest and
  // CopyWithDigestTo declare them before it for that reason.
  TCopyingReader(TStream& source, TStream& copy) : FSource(source), FCopy(copy) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::int64_t got = FSource.Read(buffer, count);
    // Only the bytes really read are passed on: a request for 4096 that yields 100 writes 100, and
    // the 0 at the end of the source writes nothing.
    if (got > 0) FCopy.WriteBuffer(buffer, got);
    return got;
  }
  std::int64_t Write(const void*, std::int64_t) override { throw EWriteError("Stream write error"); }
  // Moves the source alone. The copy goes on from its last write, so the two stay aligned only
  // while the source is read straight through.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    return FSource.Seek(offset, origin);
  }

 private:
  TStream& FSource;
  TStream& FCopy;
};

// A second descriptor onto the same open file (and its position); the caller's stays open.
TDescriptorStream Borrowed(int fd) {
  // F_DUPFD_CLOEXEC gives the stream a descriptor of its own to close, but the offset is shared,
  // so reading through it also moves the caller's position.
  return TDescriptorStream(TScopedFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)), "");
}

}  // namespace

TDescriptorStream::TDescriptorStream(TScopedFd file, std::string fileName)
    : FFile(std::move(file)), FFileName(std::move(fileName)) {}

std::int64_t TDescriptorStream::Read(void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  char* target = static_cast<char*>(buffer);
  // One read may return less than asked, so the loop goes on until the count is met or the file
  // ends. With 60 bytes left and a count of 100 it gets 60, then 0, and returns 60.
  while (total < count) {
    const ssize_t got = RetryOnEintr([&] {
      return ::read(FFile.Get(), target + total, static_cast<std::size_t>(count - total));
    });
    if (got < 0) throw EReadError("Stream read error");
    if (got == 0) break;
    total += got;
  }
  return total;
}

std::int64_t TDescriptorStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  const char* source = static_cast<const char*>(buffer);
  while (total < count) {
    const ssize_t put = RetryOnEintr([&] {
      return ::write(FFile.Get(), source + total, static_cast<std::size_t>(count - total));
    });
    // Unlike Read, a failure here does not throw: it shows as a returned count below the one asked
    // for.
    if (put <= 0) break;
    total += put;
  }
  return total;
}

std::int64_t TDescriptorStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(FFile.Get(), offset, whence);
  if (position < 0) throw EStreamError("Invalid stream position");
  return position;
}

std::int64_t TDescriptorStream::Size() {
  struct stat info {};
  // fstat gives the size without moving the position, which may be shared with another descriptor.
  if (::fstat(FFile.Get(), &info) != 0) return TStream::Size();
  return info.st_size;
}

void TDescriptorStream::SetSize(std::int64_t newSize) {
  if (newSize < 0 || ::ftruncate(FFile.Get(), newSize) != 0) {
    // A negative size never reaches ftruncate, so errno would be stale and EINVAL is reported
    // instead.
    const int error = newSize < 0 ? EINVAL : errno;
    throw EStreamError("Cannot set the size of file \"" + FFileName + "\". " + ErrnoText(error));
  }
  // ftruncate leaves the offset alone. Cut from 100 bytes to 40 with the position at 100, the next
  // write would leave a gap of zeros from 40, so the position moves back to 40.
  if (Position() > newSize) Seek(0, soEnd);
}

TScopedFd CreatePrivateFile(const std::string& path, mode_t mode) {
  ::unlink(path.c_str());
  // O_EXCL makes the open fail if the name reappears after the unlink, so the descriptor is always
  // for a newly made file. Whoever still has the old file open keeps the old content.
  TScopedFd file(RetryOnEintr([&] {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  }));
  if (!file) throw EFCreateError("Cannot create file \"" + path + "\". " + ErrnoText(errno));
  // The umask may have narrowed the mode; it never widens it.
  ::fchmod(file.Get(), mode);
  return file;
}

// The checks run on the opened descriptor, not the path, so they describe the very file that is
// returned. Every refusal gives an empty TScopedFd rather than an exception.
TScopedFd OpenOwnFile(const std::string& path) {
  TScopedFd file(
      RetryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); }));
  struct stat info {};
  // A second name (a hard link) would let whoever made it change the content through it.
  if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != ::geteuid() || info.st_nlink != 1)
    return TScopedFd();
  return file;
}

// Hashes from offset 0 wherever the caller's position was, and leaves that shared position moved;
// rewind before reading the descriptor again.
std::string DescriptorDigest(int fd) {
  TDescriptorStream stream = Borrowed(fd);
  stream.SetPosition(0);
  return HashStream(stream, haSHA256, heHex);
}

std::string CopyWithDigest(int source, const std::string& target, mode_t mode) {
  TDescriptorStream from = Borrowed(source);
  from.SetPosition(0);
  // The source is already open, so its content survives even if `target` names that same file and
  // the name is unlinked here. A copy that fails midway leaves the partial target in place.
  TDescriptorStream copy(CreatePrivateFile(target, mode), target);
  TCopyingReader reader(from, copy);
  return HashStream(reader, haSHA256, heHex);
}

namespace {

// Removes the entry `name` of the folder open on `folder`, and everything under it when it is a
// folder, never following a link.
void RemoveEntryAt(int folder, const std::string& name) {
  struct stat info {};
  // Nothing is reported from here on: an entry that could not be removed makes the caller's
  // exclusive create or mkdirat fail instead.
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    const int inner =
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
      // On success the listing owns `inner` and closedir closes it; only on failure must it be
      // closed directly.
      DIR* listing = ::fdopendir(inner);
      if (listing == nullptr) {
        ::close(inner);
      } else {
        // Names are gathered before anything is removed, because deleting entries during readdir
        // can make it skip some.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing)) {
          const std::string entryName = entry->d_name;
          if (entryName != "." && entryName != "..") names.push_back(entryName);
        }
        // Working relative to the open folder keeps the removal inside it even if a parent path is
        // renamed meanwhile.
        for (const std::string& entryName : names) RemoveEntryAt(::dirfd(listing), entryName);
        ::closedir(listing);
      }
    }
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    return;
  }
  ::unlinkat(folder, name.c_str(), 0);
}

}  // namespace

// Works like CreatePrivateFile but relative to an open folder, and also clears a whole folder
// standing under the name. `shown` serves only the error message.
TScopedFd CreatePrivateFileAt(int folder, const std::string& name, mode_t mode,
                              const std::string& shown) {
  RemoveEntryAt(folder, name);
  TScopedFd file(RetryOnEintr([&] {
    return ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
  }));
  if (!file) throw EFCreateError("Cannot create file \"" + shown + "\". " + ErrnoText(errno));
  ::fchmod(file.Get(), mode);
  return file;
}

TScopedFd MakeFreshPrivateFolderAt(int folder, const std::string& name, const std::string& shown) {
  RemoveEntryAt(folder, name);
  if (::mkdirat(folder, name.c_str(), 0700) != 0)
    throw EFCreateError("Cannot create directory \"" + shown + "\". " + ErrnoText(errno));
  // O_NOFOLLOW and O_DIRECTORY refuse a link or a file put under the name since mkdirat.
  TScopedFd made(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!made)
    throw EFCreateError("Cannot create directory \"" + shown + "\". " + ErrnoText(errno));
  return made;
}

// The target is written from offset 0 without being cut first, so it must start empty for the
// digest to describe the whole file.
std::string CopyWithDigestTo(int source, int target) {
  TDescriptorStream from = Borrowed(source);
  from.SetPosition(0);
  TDescriptorStream copy = Borrowed(target);
  copy.SetPosition(0);
  TCopyingReader reader(from, copy);
  return HashStream(reader, haSHA256, heHex);
}

TScopedFd OpenFileAt(int folder, const std::string& name) {
  TScopedFd file(RetryOnEintr(
      [&] { return ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); }));
  struct stat info {};
  // Only the file type is checked; owner and link count, which OpenOwnFile also tests, play no
  // part here.
  if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return TScopedFd();
  return file;
}

TUpgradeFolderLock::TUpgradeFolderLock(int folder) {
  // flock belongs to the open file description: a second open of the folder, in this process or
  // another, is refused while this one holds it.
  TScopedFd own(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own || RetryOnEintr([&] { return ::flock(own.Get(), LOCK_EX | LOCK_NB); }) != 0) {
    // Only a descriptor is at hand, so the folder's path for the message is read from its /proc
    // link; if that fails, the text is empty.
    std::string shown = "/proc/self/fd/" + std::to_string(folder);
    std::error_code ignored;
    shown = std::filesystem::read_symlink(shown, ignored).string();
    throw Exception(Format(kAnotherUpgradeRunning, {shown}));
  }
  // The lock lasts as long as this descriptor stays open, so the destructor releases it by closing
  // the member.
  FLocked = std::move(own);
}

TUpgradeFolderLock::~TUpgradeFolderLock() = default;

void MakeFreshPrivateFolder(const std::string& path) {
  std::error_code ignored;
  // A link at `path` is removed itself, not what it points to. Leftovers from a failed removal
  // make mkdir fail, which reports the problem.
  std::filesystem::remove_all(path, ignored);
  if (::mkdir(path.c_str(), 0700) != 0)
    throw EFCreateError("Cannot create directory \"" + path + "\". " + ErrnoText(errno));
}

}  // namespace halyard
