// The program's one walk of a folder's entries, read with the system's own calls so that memory
// running out raises std::bad_alloc: the standard library's folder iterators make each entry
// inside a step that may not raise, where a failed allocation ends the process.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace halyard {

// One folder's entries in the order the system lists them, "." and ".." left out.
class TFolderReader {
 public:
  // Opens `folder`; one that cannot be read raises std::filesystem::filesystem_error, as the
  // standard library's iterator does ("directory iterator cannot open directory").
  explicit TFolderReader(const std::string& folder);
  // The same, the failure set in `error` instead (cleared on success): nothing is listed then,
  // and a failure to read on is set there too.
  TFolderReader(const std::string& folder, std::error_code& error);
  ~TFolderReader();
  TFolderReader(const TFolderReader&) = delete;
  TFolderReader& operator=(const TFolderReader&) = delete;

  // Steps to the next entry; false at the end.
  bool Next();
  // The entry stepped to, valid until the next step.
  const char* Name() const { return FEntry->d_name; }
  // Its kind as the listing gives it (DT_DIR, DT_REG, DT_LNK, ...), DT_UNKNOWN where it does not.
  unsigned char Kind() const { return FEntry->d_type; }
  // Its status, through links when `followLinks`; false when it cannot be read (gone since).
  bool Status(struct stat& info, bool followLinks) const;
  // The status of another entry of this folder by name, the same way.
  bool StatusOf(const char* name, struct stat& info, bool followLinks) const;

 private:
  void Open();
  std::string FFolder;
  DIR* FListing = nullptr;
  const dirent* FEntry = nullptr;
  std::error_code* FError = nullptr;  // null: failures raise
};

// Every entry of `folder`, as std::filesystem::directory_iterator(folder) gives them: a folder that
// cannot be read raises std::filesystem::filesystem_error. An entry gone between the listing and
// its status is left out.
std::vector<std::filesystem::directory_entry> FolderEntries(const std::filesystem::path& folder);
// The same with the failure set in `error` (cleared on success), and the entries read before it.
std::vector<std::filesystem::directory_entry> FolderEntries(const std::filesystem::path& folder,
                                                            std::error_code& error);
// Every entry below `folder`, each folder's own entries before the next of its siblings, as
// std::filesystem::recursive_directory_iterator(folder, error) gives them: links to folders are
// listed and not followed. A folder below that cannot be read is passed over; only `folder`'s own
// failure is set in `error`.
std::vector<std::filesystem::directory_entry> FolderTreeEntries(const std::filesystem::path& folder,
                                                                std::error_code& error);

}  // namespace halyard
