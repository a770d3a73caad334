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
#include <vector>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/SysError.h"
#include "core/ebLogIntf.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

// Hands out a 32-byte key per key file, from memory when it was read before, else from disk,
// making the file first when a write needs it. TryMachineSecretKey drives this: it looks in the
// kept keys, asks the probes whether enciphered values exist, has MakeKeyFile create the file and
// takes the key from ReadKeyFile. This mutex guards both the kept keys and the probes, and is let
// go while probes run. Notes of keys made have a lock of their own, taken inside this one when a
// note is deferred.
std::mutex gKeysLock;
// Built at first use, so a call from another file's static initialiser finds a ready map. Use the
// reference only with gKeysLock held.
std::map<std::string, TMachineSecretKey>& Keys() {
  static std::map<std::string, TMachineSecretKey> keys;
  return keys;
}

std::map<std::string, TEncipheredValuesProbe>& Probes() {
  static std::map<std::string, TEncipheredValuesProbe> probes;
  return probes;
}

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(std::string& reason, const std::string& text) {
  reason = text;
  return false;
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// until the whole key is filled.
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

// A write may take only part of the data; the pointer and the size move on by what was taken.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = RetryOnEintr([&] { return ::write(fd, data, size); });
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// "<key file name>.XXXXXX", mkstemp's temporary of the key file.
bool IsKeyTempName(std::string_view entry, const std::string& keyName) {
  // The 7 is the dot and mkstemp's six characters: for "k.key" the entry "k.key.a1B2c3" has 5 + 7
  // = 12 characters. The size test comes first, so the index of the dot is in range.
  if (entry.size() != keyName.size() + 7 || entry.substr(0, keyName.size()) != keyName ||
      entry[keyName.size()] != '.')
    return false;
  for (char c : entry.substr(keyName.size() + 1))
    if (!IsAsciiAlnum(c)) return false;
  return true;
}

// Asked without the keys' lock held: a probe reads stores, whose locks a writer may hold while
// it asks for the key.
bool AnyEncipheredValues(const std::string& fileName) {
  // The probes are copied under the lock and called after it is released, so a registration on
  // another thread cannot disturb the loop.
  std::map<std::string, TEncipheredValuesProbe> probes;
  {
    std::lock_guard<std::mutex> guard(gKeysLock);
    probes = Probes();
  }
  for (const auto& [name, probe] : probes) {
    try {
      if (probe(fileName)) return true;
    } catch (...) {
      // Presumably memory shortage is passed on to the caller here; other errors count as a yes,
      // which stops a new key from being made.
      PassOnOutOfMemory();
      return true;  // unknown is not "none"
    }
  }
  return false;
}

constexpr const char* kKeyMade = "Machine key for secret settings made";

// Per thread, so a deferring thread does not hold back the notes of others.
thread_local bool tDeferLog = false;
std::mutex gPendingLock;
std::vector<std::string>& PendingNotes() {
  static std::vector<std::string> notes;
  return notes;
}

// MakeKeyFile calls this with gKeysLock held, so gPendingLock is taken inside it; keep that order.
void LogKeyMade(const std::string& fileName) {
  if (tDeferLog) {
    std::lock_guard<std::mutex> guard(gPendingLock);
    PendingNotes().push_back(fileName);
    return;
  }
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kKeyMade, fileName);
  });
}

// Makes the key file unless it exists; true when it exists afterwards.
bool MakeKeyFile(const std::string& fileName, std::string& reason) {
  // The temporary is made in the key file's own folder because link works only within one file
  // system.
  const std::string folder = FolderOfFile(fileName);
  struct stat folderStat {};
  if (::stat(folder.c_str(), &folderStat) != 0)
    return Fail(reason, fileName + ": " + ErrnoText(errno));
  // Group write on the folder marks it as shared: its members must be able to read the key, hence
  // 0640.
  const mode_t mode = (folderStat.st_mode & S_IWGRP) ? 0640 : 0600;
  // Temporaries of makers that were killed half-way; a live maker holds its own.
  const std::string keyName = fileName.substr(fileName.rfind('/') + 1);
  RemoveUnheldTemporaryFiles(folder,
                             [&](std::string_view entry) { return IsKeyTempName(entry, keyName); });
  std::string temporary;
  TScopedFd fd;
  for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
    temporary = fileName + ".XXXXXX";
    fd.Reset(::mkstemp(temporary.data()));
    if (!fd) return Fail(reason, fileName + ": " + ErrnoText(errno));
    // A temporary that could not be held is given up and another name is tried, up to 100 times.
    if (!HoldTemporaryFile(fd.Get(), temporary)) fd.Close();
  }
  if (!fd) return Fail(reason, fileName + ": " + ErrnoText(EEXIST));
  TMachineSecretKey key{};
  // The order matters: mode, content and fsync are all done before the link, so the final name
  // never shows a partly written key.
  const bool written = ::fchmod(fd.Get(), mode) == 0 && FillRandom(key) &&
                       WriteAll(fd.Get(), key.data(), key.size()) && ::fsync(fd.Get()) == 0;
  // Saved at once, since the unlink below may change errno.
  const int writeError = errno;
  key.fill(0);
  if (!written) {
    ::unlink(temporary.c_str());
    return Fail(reason, fileName + ": " + ErrnoText(writeError));
  }
  // Unlike rename, link fails with EEXIST when the name is taken. That counts as success here:
  // another maker won, and the caller reads that key from the file.
  const int linked = ::link(temporary.c_str(), fileName.c_str());
  const int linkError = errno;
  ::unlink(temporary.c_str());
  // Closed only after the temporary name is gone, so another maker's clean-up does not meet it
  // unheld.
  fd.Close();
  if (linked != 0 && linkError != EEXIST) return Fail(reason, fileName + ": " + ErrnoText(linkError));
  if (linked == 0) {
    // The new name reaches the disk before any value is enciphered with the key.
    TScopedFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd || ::fsync(folderFd.Get()) != 0)
      return Fail(reason, fileName + ": " + ErrnoText(errno));
    LogKeyMade(fileName);
  }
  return true;
}

// The key of a group-shared folder made by another member of its group: made 0640, in the
// folder's group.
bool IsGroupSharedKey(const std::string& fileName, const struct stat& fileStat) {
  // Bits outside 0640 rule a file out: 0660 leaves 020 and fails, while 0440 leaves nothing and
  // passes.
  struct stat folderStat {};
  return ::stat(FolderOfFile(fileName).c_str(), &folderStat) == 0 && (folderStat.st_mode & S_IWGRP) &&
         fileStat.st_gid == folderStat.st_gid && (fileStat.st_mode & 07777 & ~mode_t{0640}) == 0;
}

bool ReadKeyFile(const std::string& fileName, TMachineSecretKey& key, std::string& reason) {
  // The checks below use this descriptor, so they apply to the very file that is read, even if the
  // name changes meanwhile.
  TScopedFd fd(RetryOnEintr([&] { return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); }));
  if (!fd) {
    struct stat linkStat {};
    // ELOOP can also come from links in the folders above, so lstat confirms that the last part is
    // itself a link.
    if (errno == ELOOP && ::lstat(fileName.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode))
      return Fail(reason, fileName + " is a symbolic link");
    return Fail(reason, fileName + ": " + ErrnoText(errno));
  }
  struct stat fileStat {};
  if (::fstat(fd.Get(), &fileStat) != 0) return Fail(reason, fileName + ": " + ErrnoText(errno));
  if (!S_ISREG(fileStat.st_mode) || fileStat.st_size != static_cast<off_t>(key.size()))
    return Fail(reason, fileName + " is not a key file");
  // The mask is 037: 0640 passes, 0644 fails on the read bit for others. This applies to the
  // user's own files too.
  if (fileStat.st_mode & (S_IRWXO | S_IWGRP | S_IXGRP))
    return Fail(reason, fileName + " can be read or changed by others");
  if (fileStat.st_uid != ::geteuid() && !IsGroupSharedKey(fileName, fileStat))
    return Fail(reason, fileName + " belongs to another user");
  // On a short read the key may be partly filled, so callers may use it only after a true result.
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

bool TryMachineSecretKey(const std::string& fileName, TMachineSecretKey& key, std::string& reason,
                         TMachineKeyUse use) {
  if (fileName.empty()) return Fail(reason, "no settings file");
  std::unique_lock<std::mutex> guard(gKeysLock);
  auto found = Keys().find(fileName);
  // A kept key skips the file checks, so later changes to the file go unnoticed until
  // ForgetMachineSecretKeys is called.
  if (found != Keys().end()) {
    key = found->second;
    return true;
  }
  struct stat fileStat {};
  // lstat sees a dangling link as present, so no key is made for it and ReadKeyFile refuses it.
  if (::lstat(fileName.c_str(), &fileStat) != 0) {
    if (errno != ENOENT) return Fail(reason, fileName + ": " + ErrnoText(errno));
    if (use != TMachineKeyUse::Write) return Fail(reason, fileName + " is missing");
    guard.unlock();
    const bool enciphered = AnyEncipheredValues(fileName);
    // Another thread may have made the file while the lock was free; MakeKeyFile then meets EEXIST
    // and the key is read as usual.
    guard.lock();
    if (enciphered) return Fail(reason, fileName + " is missing");
    if (!MakeKeyFile(fileName, reason)) return false;
  }
  if (!ReadKeyFile(fileName, key, reason)) return false;
  Keys()[fileName] = key;
  return true;
}

void SetEncipheredValuesProbe(const std::string& name, TEncipheredValuesProbe probe) {
  std::lock_guard<std::mutex> guard(gKeysLock);
  // An empty function removes the probe of that name.
  if (probe)
    Probes()[name] = std::move(probe);
  else
    Probes().erase(name);
}

// The earlier state is restored at the end, so an inner guard does not end the deferral of an
// outer one.
TDeferMachineKeyLog::TDeferMachineKeyLog() : FPrevious(tDeferLog) {
  tDeferLog = true;
}

TDeferMachineKeyLog::~TDeferMachineKeyLog() {
  tDeferLog = FPrevious;
}

void LogPendingMachineKeyNotes() {
  std::vector<std::string> notes;
  {
    std::lock_guard<std::mutex> guard(gPendingLock);
    // The notes are swapped out and logged without the lock, because LogKeyMade takes it again if
    // this thread still defers; the notes are then queued anew.
    notes.swap(PendingNotes());
  }
  for (const std::string& fileName : notes) LogKeyMade(fileName);
}

void ForgetMachineSecretKeys() {
  std::lock_guard<std::mutex> guard(gKeysLock);
  // Overwrites the kept keys before freeing them; copies already given to callers stay as they
  // are.
  for (auto& entry : Keys()) entry.second.fill(0);
  Keys().clear();
}

}  // namespace halyard
