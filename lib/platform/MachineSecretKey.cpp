// Machine key file: made once with link(2) so that it is never replaced, read back with checks
// of its type, size, owner and mode.
#include "platform/MachineSecretKey.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/SysError.h"

namespace halyard {

namespace {

std::mutex gKeysLock;
std::map<std::string, TMachineSecretKey>& Keys() {
  static std::map<std::string, TMachineSecretKey> keys;
  return keys;
}

std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

bool Fail(std::string& reason, const std::string& text) {
  reason = text;
  return false;
}

bool FillRandom(TMachineSecretKey& key) {
  std::size_t filled = 0;
  while (filled < key.size()) {
    const ssize_t got = getrandom(key.data() + filled, key.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = RetryOnEintr([&] { return ::write(fd, data, size); });
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Makes the key file unless it exists; true when it exists afterwards.
bool MakeKeyFile(const std::string& fileName, std::string& reason) {
  const std::string folder = FolderOf(fileName);
  struct stat folderStat {};
  if (::stat(folder.c_str(), &folderStat) != 0)
    return Fail(reason, fileName + ": " + ErrnoText(errno));
  const mode_t mode = (folderStat.st_mode & S_IWGRP) ? 0640 : 0600;
  std::string temporary = fileName + ".XXXXXX";
  TScopedFd fd(::mkstemp(temporary.data()));
  if (!fd) return Fail(reason, fileName + ": " + ErrnoText(errno));
  TMachineSecretKey key{};
  const bool written = ::fchmod(fd.Get(), mode) == 0 && FillRandom(key) &&
                       WriteAll(fd.Get(), key.data(), key.size()) && ::fsync(fd.Get()) == 0;
  const int writeError = errno;
  key.fill(0);
  fd.Close();
  if (!written) {
    ::unlink(temporary.c_str());
    return Fail(reason, fileName + ": " + ErrnoText(writeError));
  }
  const int linked = ::link(temporary.c_str(), fileName.c_str());
  const int linkError = errno;
  ::unlink(temporary.c_str());
  if (linked != 0 && linkError != EEXIST) return Fail(reason, fileName + ": " + ErrnoText(linkError));
  return true;
}

bool ReadKeyFile(const std::string& fileName, TMachineSecretKey& key, std::string& reason) {
  TScopedFd fd(RetryOnEintr([&] { return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); }));
  if (!fd) return Fail(reason, fileName + ": " + ErrnoText(errno));
  struct stat fileStat {};
  if (::fstat(fd.Get(), &fileStat) != 0) return Fail(reason, fileName + ": " + ErrnoText(errno));
  if (!S_ISREG(fileStat.st_mode) || fileStat.st_size != static_cast<off_t>(key.size()))
    return Fail(reason, fileName + " is not a key file");
  if (fileStat.st_uid != ::geteuid()) return Fail(reason, fileName + " belongs to another user");
  if (fileStat.st_mode & (S_IRWXO | S_IWGRP | S_IXGRP))
    return Fail(reason, fileName + " can be read or changed by others");
  std::size_t filled = 0;
  while (filled < key.size()) {
    const ssize_t got =
        RetryOnEintr([&] { return ::read(fd.Get(), key.data() + filled, key.size() - filled); });
    if (got <= 0) return Fail(reason, fileName + " is not a key file");
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool TryMachineSecretKey(const std::string& fileName, TMachineSecretKey& key, std::string& reason) {
  std::lock_guard<std::mutex> guard(gKeysLock);
  auto found = Keys().find(fileName);
  if (found != Keys().end()) {
    key = found->second;
    return true;
  }
  if (fileName.empty()) return Fail(reason, "no settings file");
  struct stat fileStat {};
  if (::lstat(fileName.c_str(), &fileStat) != 0) {
    if (errno != ENOENT) return Fail(reason, fileName + ": " + ErrnoText(errno));
    if (!MakeKeyFile(fileName, reason)) return false;
  }
  if (!ReadKeyFile(fileName, key, reason)) return false;
  Keys()[fileName] = key;
  return true;
}

void ForgetMachineSecretKeys() {
  std::lock_guard<std::mutex> guard(gKeysLock);
  for (auto& entry : Keys()) entry.second.fill(0);
  Keys().clear();
}

}  // namespace halyard
