// Local socket files in the user's private runtime folder, each held with a lock beside it.
#include "platform/LocalSocketName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/SysError.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

constexpr const char* kSocketFolderName = "halyard";
constexpr const char* kLockSuffix = ".lock";

// A folder that only this user (and root) can enter or change: a real folder, not a link, owned
// by this user, with no rights for the group or others.
void CheckPrivateFolder(const std::string& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0)
    throw EOSError("Cannot use folder \"" + folder + "\". " + ErrnoText(errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
    throw EOSError("Folder \"" + folder + "\" is not a private folder of this user");
}

socklen_t SocketAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

}  // namespace

std::string LocalSocketFolder() {
  const std::string runtime = ExcludeTrailingPathDelimiter(RuntimeDir());
  CheckPrivateFolder(runtime);
  const std::string folder = runtime + PathDelim + kSocketFolderName;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EOSError("Cannot create folder \"" + folder + "\". " + ErrnoText(errno));
  CheckPrivateFolder(folder);
  return folder;
}

std::string LocalSocketPath(const std::string& name) {
  if (name.empty()) throw EOSError("Invalid local socket name \"\"");
  std::string file = name;
  for (char& c : file)
    if (c == PathDelim) c = '-';
  const std::string path = LocalSocketFolder() + PathDelim + file;
  // The lock file's name is the longer one, but only the socket's must fit an address.
  if (path.size() >= sizeof(sockaddr_un::sun_path))
    throw EOSError("Invalid local socket name \"" + name + "\": " + ErrnoText(ENAMETOOLONG));
  return path;
}

TLocalListeningSocket::~TLocalListeningSocket() {
  // Only the holder of the lock removes the files: they are its own. The lock file goes first
  // while still held, so that names made once per process (by process id) leave nothing behind.
  if (!FSocket) return;
  ::unlink(FPath.c_str());
  ::unlink(FLockPath.c_str());
}

namespace {

// Takes the lock file of `path` for this process: the descriptor, or an empty one with `error`
// (EADDRINUSE while another process holds it). A lock file its holder removed is no lock: the
// one taken must still be the file under the name.
TScopedFd TakeNameLock(const std::string& path, int& error) {
  const std::string lockPath = path + kLockSuffix;
  for (int attempt = 0; attempt < 8; ++attempt) {
    TScopedFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) {
      error = errno;
      return TScopedFd();
    }
    if (RetryOnEintr([&] { return ::flock(lock.Get(), LOCK_EX | LOCK_NB); }) != 0) {
      error = errno == EWOULDBLOCK ? EADDRINUSE : errno;
      return TScopedFd();
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(lock.Get(), &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return lock;
  }
  error = EADDRINUSE;
  return TScopedFd();
}

}  // namespace

int TLocalListeningSocket::Open(const std::string& name, int backlog) {
  const std::string path = LocalSocketPath(name);
  int lockError = 0;
  TScopedFd lock = TakeNameLock(path, lockError);
  if (!lock) return lockError;
  // The lock is this process's: a socket file there now was left by one that ended.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  TScopedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return errno;
  sockaddr_un address;
  const socklen_t length = SocketAddress(path, address);
  if (::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return errno;
  if (::listen(socket.Get(), backlog) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    return error;
  }
  // Both names are made here: the destructor, which may run while memory is short, asks for none.
  FLockPath = path + kLockSuffix;
  FPath = path;
  FLock = std::move(lock);
  FSocket = std::move(socket);
  return 0;
}

int ConnectLocalSocket(const std::string& name, int timeoutMs, TScopedFd& socket) {
  const std::string path = LocalSocketPath(name);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? ENOENT : errno;
  if (!S_ISSOCK(info.st_mode)) return ENOENT;
  if (info.st_uid != ::geteuid() && info.st_uid != 0) return EPERM;
  TScopedFd made(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!made) return errno;
  // A listener with a full backlog makes connect wait; the send time-out bounds that wait.
  timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(made.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  sockaddr_un address;
  const socklen_t length = SocketAddress(path, address);
  if (::connect(made.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    // A file nobody listens on any more (its listener ended): nobody is there.
    return errno == ECONNREFUSED ? ENOENT : errno;
  }
  socket = std::move(made);
  return 0;
}

}  // namespace halyard
