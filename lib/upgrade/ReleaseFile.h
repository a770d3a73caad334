// A release's file between its download and its use: written, checked and read through one open
// descriptor, so that what is unpacked or started is the very content whose digest was checked,
// and kept in folders that no other user can write into.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "core/ScopedFd.h"
#include "core/Streams.h"

namespace halyard {

// A stream onto a descriptor it owns; `fileName` only names the file in messages.
class TDescriptorStream : public TStream {
 public:
  TDescriptorStream(TScopedFd file, std::string fileName);

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  // Raises EStreamError when the file cannot be truncated or extended.
  void SetSize(std::int64_t newSize) override;

  int Handle() const { return FFile.Get(); }

 private:
  TScopedFd FFile;
  std::string FFileName;
};

// Makes `path` a new file that only this user may open, with `mode`, removing what had its name
// before; a link put at the name is never followed. Raises EFCreateError "Cannot create file
// "<path>". <system message>".
TScopedFd CreatePrivateFile(const std::string& path, mode_t mode);

// Opens `path` for reading when it is a plain file of this user's with no other name (never
// through a link); an empty descriptor otherwise.
TScopedFd OpenOwnFile(const std::string& path);

// The SHA-256 digest, lower-case hexadecimal, of the whole file behind `fd`, read from its start.
std::string DescriptorDigest(int fd);

// Copies the whole file behind `source`, from its start, into a new private file `target` of
// `mode` (as CreatePrivateFile makes it) and gives the SHA-256 digest of exactly the bytes
// copied. Raises EFCreateError, EReadError or EWriteError.
std::string CopyWithDigest(int source, const std::string& target, mode_t mode);

// Removes whatever has the name `path` (a file, a link, a folder with its content) and makes a new
// empty folder there that only this user may enter (0700). Raises EFCreateError "Cannot create
// directory "<path>". <system message>" when it cannot be made.
void MakeFreshPrivateFolder(const std::string& path);

// The same inside the folder open on `folder`, never looking its path up: `name` is one entry of
// it (no "/"), and `shown` the path the messages give. The new folder comes back open.
TScopedFd CreatePrivateFileAt(int folder, const std::string& name, mode_t mode,
                              const std::string& shown);
TScopedFd MakeFreshPrivateFolderAt(int folder, const std::string& name, const std::string& shown);
// Copies as CopyWithDigest does, into the file open on `target` (written from its start).
std::string CopyWithDigestTo(int source, int target);
// Opens the entry `name` of the folder open on `folder` for reading, never through a link; an
// empty descriptor when it is missing or no plain file.
TScopedFd OpenFileAt(int folder, const std::string& name);

// Holds the upgrade's lock on the folder open on `folder` for as long as it lives, so that two
// upgrades (of this process or another) never unpack or start from the same folder at once.
// Raises Exception kAnotherUpgradeRunning when another holds it.
class TUpgradeFolderLock {
 public:
  explicit TUpgradeFolderLock(int folder);
  ~TUpgradeFolderLock();
  TUpgradeFolderLock(const TUpgradeFolderLock&) = delete;
  TUpgradeFolderLock& operator=(const TUpgradeFolderLock&) = delete;

 private:
  TScopedFd FLocked;
};
inline constexpr const char* kAnotherUpgradeRunning =
    "The upgrade was refused: another upgrade is running from \"%s\"";

}  // namespace halyard
