// Files of the settings stores: the modes they are made with, and the scratch databases that an
// import ended half-way leaves behind.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/ScopedFd.h"

namespace halyard {

inline constexpr const char* kImportingSuffix = ".importing";

// The mode of a file the stores make in `folder`: 0660 when the folder is shared through its
// group (its group may write to it), else 0600. Settings hold protected values, so no other user
// may read them.
mode_t StoreFileMode(const std::string& folder);
// Makes an empty file with the store mode of its folder (exactly, whatever the umask) unless it
// exists; false when it could not be made.
bool CreateStoreFile(const std::string& fileName);
// Gives an existing file the store mode of its folder; false when it cannot be changed.
bool ApplyStoreFileMode(const std::string& fileName);

// The scratch database an import builds beside `databaseFile`: "<databaseFile>.<GUID>.importing",
// made with the store mode and locked while this object lives, so that the start-up clean-up of
// another process leaves it alone. The file and its journal are removed when the object goes
// (once the finished database has been moved into place, there is nothing left to remove).
class TImportScratchFile {
 public:
  explicit TImportScratchFile(const std::string& databaseFile);
  ~TImportScratchFile();
  TImportScratchFile(const TImportScratchFile&) = delete;
  TImportScratchFile& operator=(const TImportScratchFile&) = delete;

  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
  TScopedFd FFile;
};

// Renames `source` to `target` unless `target` exists; false when it exists or the rename fails.
bool RenameNoReplace(const std::string& source, const std::string& target);

// Moves a finished scratch database to `target` unless some other process made that file
// meanwhile: false then, and the caller's copy is dropped. Raises EOSError when the move fails
// otherwise.
bool MoveDatabaseIntoPlace(const std::string& source, const std::string& target);

// Removes what imports that were killed left in `folder`: scratch databases that no live process
// holds, and journals whose scratch database is gone. Other files are never touched.
void RemoveAbandonedImports(const std::string& folder);

}  // namespace halyard
