// A sorted list of the names of a folder's entries that match wildcard masks, file attributes and
// a last-written date.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "platform/PlatformExceptions.h"

namespace halyard {

// File attributes. On this platform an entry is hidden when its name starts with "." (other than
// "." and ".."), a system entry when it is neither a regular file nor a folder (devices, pipes,
// sockets, broken links), read-only when its owner may not write it; there are no volume labels.
enum TFileAttr { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal };

// A set of TFileAttr.
class TFileType {
 public:
  constexpr TFileType() = default;
  constexpr TFileType(std::initializer_list<TFileAttr> attrs) {
    for (TFileAttr attr : attrs) FBits |= 1u << attr;
  }
  constexpr bool Contains(TFileAttr attr) const { return (FBits & (1u << attr)) != 0; }
  constexpr bool operator==(const TFileType& other) const { return FBits == other.FBits; }

 private:
  unsigned FBits = 0;
};

// Fills itself with the bare names of the entries of Directory that match Mask ("*.*" by
// default; several masks separated by ";", "*" and "?" wildcards, letter case ignored), the
// attributes of FileType and, when set, NewerThan. Sorted, case-insensitive, without duplicates.
class TFileList : public TStringList {
 public:
  TFileList();

  bool DirectoriesOnly() const { return FDirectoriesOnly; }
  void SetDirectoriesOnly(bool directoriesOnly) { FDirectoriesOnly = directoriesOnly; }
  TFileType FileType() const { return FFileType; }
  void SetFileType(TFileType fileType) { FFileType = fileType; }
  const std::string& Mask() const { return FMask; }
  void SetMask(const std::string& mask) { FMask = mask; }
  const std::string& Directory() const { return FDirectory; }
  void SetDirectory(const std::string& directory) { FDirectory = directory; }
  // Entries must have been written after this local time, to the two-second grain of the packed
  // file date; 0 means no date filter.
  TDateTime NewerThan() const;
  void SetNewerThan(TDateTime value);

  // Sets Directory to `path` unchanged.
  void ApplyFilePath(const std::string& path);
  // Refills the list from Directory. Raises EFileListDirectoryNotSet when Directory is blank; a
  // missing folder or a mask that matches nothing adds nothing.
  virtual void ReadFileNames();

 private:
  bool FDirectoriesOnly = false;
  // Packed file date and time (the DOS layout) in local time; 0 for no filter.
  std::int32_t FNewerThan = 0;
  std::string FDirectory;
  std::string FMask = "*.*";
  TFileType FFileType = {ftNormal};
};

}  // namespace halyard
