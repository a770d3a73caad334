// File size look-up through a directory search, the way a search by pattern finds its first
// match.
#include "collections/FileSize.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/Exception.h"
#include "platform/FolderWalk.h"

namespace halyard {

namespace {

namespace fs = std::filesystem;

// "*" matches any run of characters, "?" any one character; everything else matches itself.
bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0, starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

[[noreturn]] void RaiseOSError(int error) {
  throw EOSError("System Error.  Code: " + std::to_string(error) + ".\n" +
                 std::system_category().message(error));
}

// The size of a found entry; a folder counts as 0 bytes, as a directory search reports it.
std::int64_t EntrySize(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) RaiseOSError(error.value());
  if (!fs::is_regular_file(status)) return 0;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) RaiseOSError(error.value());
  return static_cast<std::int64_t>(size);
}

}  // namespace

std::int64_t GetFileSizeByName(const std::string& fileName) {
  if (fileName.empty()) RaiseOSError(ENOENT);
  const fs::path path(fileName);
  const std::string pattern = path.filename().string();
  if (pattern.find_first_of("*?") == std::string::npos) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) RaiseOSError(error ? error.value() : ENOENT);
    return EntrySize(path);
  }
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code error;
  std::set<std::string> matches;
  for (const std::filesystem::directory_entry& entry : FolderEntries(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (MatchesWildcard(name, pattern)) matches.insert(name);
  }
  if (error) RaiseOSError(error.value());
  if (matches.empty()) RaiseOSError(ENOENT);
  return EntrySize(folder / *matches.begin());
}

}  // namespace halyard
