// The folder walk on opendir/readdir, which report memory that ran out as ENOMEM.
#include "platform/FolderWalk.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace halyard {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCannotOpenText = "directory iterator cannot open directory";
constexpr const char* kCannotAdvanceText = "directory iterator cannot advance";

// The failure `code` of `folder` where it goes: memory that ran out raises as memory, the rest
// into `error`, or raised as the standard library's iterator raises it.
void Fail(int code, const char* what, const std::string& folder, std::error_code* error) {
  if (code == ENOMEM) throw std::bad_alloc();
  const std::error_code failure(code, std::generic_category());
  if (!error) throw fs::filesystem_error(what, fs::path(folder), failure);
  *error = failure;
}

}  // namespace

TFolderReader::TFolderReader(const std::string& folder) : FFolder(folder) {
  Open();
}

TFolderReader::TFolderReader(const std::string& folder, std::error_code& error)
    : FFolder(folder), FError(&error) {
  error.clear();
  Open();
}

void TFolderReader::Open() {
  FListing = ::opendir(FFolder.c_str());
  if (!FListing) Fail(errno, kCannotOpenText, FFolder, FError);
}

TFolderReader::~TFolderReader() {
  if (FListing) ::closedir(FListing);
}

bool TFolderReader::Next() {
  if (!FListing) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(FListing);
    if (!entry) {
      const int code = errno;
      ::closedir(FListing);
      FListing = nullptr;
      if (code != 0) Fail(code, kCannotAdvanceText, FFolder, FError);
      return false;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    FEntry = entry;
    return true;
  }
}

bool TFolderReader::Status(struct stat& info, bool followLinks) const {
  return StatusOf(FEntry->d_name, info, followLinks);
}

bool TFolderReader::StatusOf(const char* name, struct stat& info, bool followLinks) const {
  if (!FListing) return false;
  return ::fstatat(::dirfd(FListing), name, &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {

// The entry `name` of `folder` with its status read as the standard library reads it; false
// when it has gone. The path is joined as text: libstdc++'s path::operator/ frees what it had not
// made when an allocation inside it fails.
bool EntryOf(const fs::path& folder, const char* name, fs::directory_entry& entry) {
  std::string joined = folder.native();
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  std::error_code error;
  entry = fs::directory_entry(fs::path(std::move(joined)), error);
  return !error || entry.symlink_status(error).type() != fs::file_type::not_found;
}

void ReadInto(TFolderReader& reader, const fs::path& folder,
              std::vector<fs::directory_entry>& entries) {
  fs::directory_entry entry;
  while (reader.Next())
    if (EntryOf(folder, reader.Name(), entry)) entries.push_back(std::move(entry));
}

// Appends `own` (a folder's entries) to `entries`, each folder among them followed by its own.
void ReadTreeInto(std::vector<fs::directory_entry>&& own,
                  std::vector<fs::directory_entry>& entries) {
  for (fs::directory_entry& entry : own) {
    std::error_code ignored;
    const bool descend = entry.is_directory(ignored) && !entry.is_symlink(ignored);
    const fs::path path = entry.path();
    entries.push_back(std::move(entry));
    if (!descend) continue;
    std::error_code unreadable;
    ReadTreeInto(FolderEntries(path, unreadable), entries);
  }
}

}  // namespace

std::vector<fs::directory_entry> FolderEntries(const fs::path& folder) {
  TFolderReader reader(folder.string());
  std::vector<fs::directory_entry> entries;
  ReadInto(reader, folder, entries);
  return entries;
}

std::vector<fs::directory_entry> FolderEntries(const fs::path& folder, std::error_code& error) {
  TFolderReader reader(folder.string(), error);
  std::vector<fs::directory_entry> entries;
  ReadInto(reader, folder, entries);
  return entries;
}

std::vector<fs::directory_entry> FolderTreeEntries(const fs::path& folder, std::error_code& error) {
  std::vector<fs::directory_entry> entries;
  std::vector<fs::directory_entry> own = FolderEntries(folder, error);
  if (error) return entries;
  ReadTreeInto(std::move(own), entries);
  return entries;
}

}  // namespace halyard
