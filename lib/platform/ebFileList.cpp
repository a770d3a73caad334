// Folder listing by masks, attributes and last-write date.
#include "platform/ebFileList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <string_view>

#include "core/CharClass.h"
#include "core/SysUtils.h"
#include "platform/Paths.h"

namespace halyard {
namespace {

constexpr const char* kDirectoryNotSet = "Directory must be set on TFileList before ReadFileNames";

// Attribute bits of an entry, as the classic file attributes number them.
constexpr unsigned faReadOnly = 0x01;
constexpr unsigned faHidden = 0x02;
constexpr unsigned faSysFile = 0x04;
constexpr unsigned faVolumeID = 0x08;
constexpr unsigned faDirectory = 0x10;
constexpr unsigned faArchive = 0x20;
// Entries with one of these are found only when the search asks for it.
constexpr unsigned kSpecialAttributes = faHidden | faSysFile | faVolumeID | faDirectory;

constexpr int kFirstFileYear = 1980;
constexpr int kLastFileYear = 2107;

std::uint32_t PackFileDate(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<std::uint32_t>(year - kFirstFileYear) << 25 |
         static_cast<std::uint32_t>(month) << 21 | static_cast<std::uint32_t>(day) << 16 |
         static_cast<std::uint32_t>(hour) << 11 | static_cast<std::uint32_t>(minute) << 5 |
         static_cast<std::uint32_t>(second / 2);
}

// The packed local date of a file's modification time; times before the packed range give 0 and
// times after it the last packed value.
std::uint32_t FileDateOf(const struct timespec& modified) {
  struct tm local;
  time_t seconds = modified.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  int year = local.tm_year + 1900;
  if (year < kFirstFileYear) return 0;
  if (year > kLastFileYear) return PackFileDate(kLastFileYear, 12, 31, 23, 59, 58);
  return PackFileDate(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec);
}

bool SameLetter(char a, char b) {
  return AsciiToLower(a) == AsciiToLower(b);
}

// "*" matches any run of characters, "?" one character; letters match in either case.
bool WildcardMatch(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && SameLetter(mask[m], name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// The wildcard match with the file-system's habits for extensions: a mask ending in ".*" also
// matches names without an extension ("*.*" matches every name), and one ending in a single "."
// matches only names without one.
bool MatchesFileMask(std::string_view name, std::string_view mask) {
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
      WildcardMatch(name, mask.substr(0, mask.size() - 2)))
    return true;
  if (mask.size() >= 2 && mask.back() == '.' && mask[mask.size() - 2] != '.')
    return name.find('.') == std::string_view::npos &&
           WildcardMatch(name, mask.substr(0, mask.size() - 1));
  return WildcardMatch(name, mask);
}

// What the listing needs to know of one folder entry.
struct TFoundEntry {
  unsigned Attributes = 0;
  std::uint32_t FileDate = 0;
};

TFoundEntry Describe(int folder, const char* name) {
  TFoundEntry entry;
  struct stat info;
  std::string_view entryName = name;
  bool dotEntry = entryName == "." || entryName == "..";
  if (!dotEntry && entryName.front() == '.') entry.Attributes |= faHidden;
  if (fstatat(folder, name, &info, 0) != 0) {
    // A broken link: describe the link itself.
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      entry.Attributes |= faSysFile;
      return entry;
    }
    entry.Attributes |= faSysFile;
  } else if (S_ISDIR(info.st_mode)) {
    entry.Attributes |= faDirectory;
  } else if (S_ISREG(info.st_mode)) {
    entry.Attributes |= faArchive;
  } else {
    entry.Attributes |= faSysFile;
  }
  if ((info.st_mode & S_IWUSR) == 0) entry.Attributes |= faReadOnly;
  entry.FileDate = FileDateOf(info.st_mtim);
  return entry;
}

// Closes a folder stream.
struct TDirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

TFileList::TFileList() {
  SetSorted(true);
  SetCaseSensitive(false);
  SetDuplicates(dupIgnore);
}

TDateTime TFileList::NewerThan() const {
  if (FNewerThan == 0) return 0;
  std::uint32_t packed = static_cast<std::uint32_t>(FNewerThan);
  TDateTime value = 0;
  if (!TryEncodeDateTime(static_cast<int>(packed >> 25) + kFirstFileYear, (packed >> 21) & 0x0F,
                         (packed >> 16) & 0x1F, (packed >> 11) & 0x1F, (packed >> 5) & 0x3F,
                         (packed & 0x1F) * 2, 0, value))
    return 0;
  return value;
}

void TFileList::SetNewerThan(TDateTime value) {
  int year, month, day, hour, minute, second, milliSecond;
  DecodeDateTime(value, year, month, day, hour, minute, second, milliSecond);
  if (year < kFirstFileYear || year > kLastFileYear) {
    FNewerThan = 0;
    return;
  }
  FNewerThan = static_cast<std::int32_t>(PackFileDate(year, month, day, hour, minute, second));
}

void TFileList::ApplyFilePath(const std::string& path) {
  SetDirectory(path);
}

void TFileList::ReadFileNames() {
  if (Trim(FDirectory).empty()) throw EFileListDirectoryNotSet(kDirectoryNotSet);
  unsigned wanted = 0;
  const TFileAttr attrs[] = {ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive};
  for (TFileAttr attr : attrs)
    if (FFileType.Contains(attr)) wanted |= 1u << attr;
  unsigned excluded = ~wanted & kSpecialAttributes;
  // Dates compare as unsigned numbers: the year sits in the top bits, so from 2044 on a signed
  // comparison would put later dates before earlier ones.
  std::uint32_t newerThan = static_cast<std::uint32_t>(FNewerThan);

  Clear();
  std::string_view masks = FMask;
  std::size_t start = 0;
  for (;;) {
    std::size_t semicolon = masks.find(';', start);
    std::string pattern = IncludeTrailingPathDelimiter(FDirectory) +
                          std::string(masks.substr(start, semicolon - start));
    std::size_t slash = pattern.rfind(PathDelim);
    std::string folder = slash == 0 ? std::string(1, PathDelim) : pattern.substr(0, slash);
    std::string mask = pattern.substr(slash + 1);
    std::unique_ptr<DIR, TDirCloser> dir(mask.empty() ? nullptr : opendir(folder.c_str()));
    while (dir) {
      struct dirent* found = readdir(dir.get());
      if (found == nullptr) break;
      const char* name = found->d_name;
      if (name[0] == '\0' || !MatchesFileMask(name, mask)) continue;
      TFoundEntry entry = Describe(dirfd(dir.get()), name);
      if ((entry.Attributes & excluded) != 0) continue;
      if (newerThan != 0 && entry.FileDate <= newerThan) continue;
      if (FDirectoriesOnly && (entry.Attributes & faDirectory) == 0) continue;
      Add(name);
    }
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
}

}  // namespace halyard
