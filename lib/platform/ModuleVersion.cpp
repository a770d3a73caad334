// Module versions: reading a program's version record, display and raw strings, comparisons.
#include "platform/ModuleVersion.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "platform/DetermineExeType.h"
#include "platform/ElfUtil.h"
#include "platform/Paths.h"
#include "platform/VersionRecord.h"
#include "core/Exception.h"

namespace halyard {
namespace {

// Turns the version record of a program into four 16-bit numbers plus texts, and compares, prints
// and parses such versions. A record reaches the code as raw bytes, from the running program or
// from an ELF section of a file; it is split at its NUL bytes, and its ini half is searched for
// the version and the build profile. Version text, whether from a record or a display string,
// passes through the same raw parser, and the older/newer tests share one four-part comparison.
// The two functions at the end read and set a file's modification time and use none of this.
constexpr char kVersionInfoSection[] = "VersionInfo";
constexpr char kFileVersionKey[] = "FILEVERSION";
constexpr char kBuildProfileKey[] = "BuildProfile";
constexpr char kBuildMarker[] = " (Build ";
constexpr char kPlatformStart[] = " [";

// The two texts of a version record; both empty when the module has none.
struct TVersionRecord {
  std::string VersionInfo;  // ini text as stored
  std::string Description;
};

// The ini text runs to the first NUL and the description from there to the second NUL or the end.
// Without a NUL the whole input is ini text and the description stays empty.
TVersionRecord SplitRecord(std::string_view bytes) {
  TVersionRecord record;
  std::size_t end = bytes.find('\0');
  record.VersionInfo = std::string(bytes.substr(0, end));
  if (end != std::string_view::npos) {
    std::string_view rest = bytes.substr(end + 1);
    record.Description = std::string(rest.substr(0, rest.find('\0')));
  }
  return record;
}

// An empty name stands for the running program, which is how a version not read from a file finds
// its description. The paths are compared as plain text, so another spelling of the program's own
// path is read from disk like any other module. The same happens when the program's path cannot be
// determined.
bool IsRunningModule(const std::string& modulePathName) {
  if (modulePathName.empty()) return true;
  try {
    return modulePathName == ExecutablePath();
  } catch (const Exception&) {
    return false;
  }
}

// The record of the running program comes from its memory; any other module's from its file.
// A file that cannot be opened, is not an ELF file or has no readable record gives an empty
// record: nothing of the running program stands in for it.
TVersionRecord LoadVersionRecord(const std::string& modulePathName) {
  if (IsRunningModule(modulePathName)) return SplitRecord(RunningVersionRecord());
  try {
    TElfFile elf;
    std::string section;
    if (!elf.LoadFile(modulePathName) || !elf.ReadSection(kVersionSectionName, section)) return {};
    return SplitRecord(section);
  } catch (const Exception&) {
    return {};
  }
}

// The value of `key` in `section` of ini text: 8-bit text in the ANSI code page unless it starts
// with a byte-order mark; section and key names compare without regard to case; "" when absent.
std::string IniValue(std::string_view iniBytes, std::string_view section, std::string_view key) {
  std::string text = DecodeBufferText(iniBytes, teANSI);
  // Keys ahead of the first section header are ignored. Each header sets this anew, so a section
  // that appears twice is searched in both places, and the first matching key wins.
  bool inSection = false;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string line = Trim(std::string_view(text).substr(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      inSection = SameText(Trim(std::string_view(line).substr(1, line.size() - 2)), section);
      continue;
    }
    // The first "=" splits the line, so "a=b=c" has the value "b=c".
    std::size_t equals = line.find('=');
    if (inSection && equals != std::string::npos &&
        SameText(Trim(std::string_view(line).substr(0, equals)), key))
      return Trim(std::string_view(line).substr(equals + 1));
  }
  return "";
}

struct TVersionNumbers {
  std::uint16_t Parts[4] = {0, 0, 0, 0};
};

// Traced on "3.14": the parts 3 and 14 are read, partStart becomes 5, past the size of 4, and the
// loop ends with the last two numbers still 0. The bound in the loop also keeps substr from being
// called with a start beyond the text, which would throw.
TVersionNumbers ParseRawVersion(std::string_view text) {
  TVersionNumbers numbers;
  std::size_t partStart = 0;
  for (int partIndex = 0; partIndex < 4 && partStart <= text.size(); ++partIndex) {
    std::size_t partEnd = std::min(text.find('.', partStart), text.size());
    int value = StrToIntDef(text.substr(partStart, partEnd - partStart), 0);
    // 65537 becomes 1 and -1 becomes 65535.
    numbers.Parts[partIndex] = static_cast<std::uint16_t>(value & 0xFFFF);
    partStart = partEnd + 1;
  }
  return numbers;
}

int CompareKeys(const std::int64_t (&left)[4], const std::int64_t (&right)[4]) {
  for (int index = 0; index < 4; ++index)
    if (left[index] != right[index]) return left[index] < right[index] ? -1 : 1;
  return 0;
}

}  // namespace

TModuleVersion::TModuleVersion() = default;

TModuleVersion::TModuleVersion(std::uint16_t majorVersion, std::uint16_t minorVersion,
                               std::uint16_t releaseVersion, std::uint16_t buildNumber,
                               const std::string& targetPlatform)
    : FMajor(majorVersion),
      FMinor(minorVersion),
      FRelease(releaseVersion),
      FBuild(buildNumber),
      FTargetPlatform(targetPlatform) {}

TModuleVersion::TModuleVersion(const std::string& modulePathName)
    : FModulePathName(modulePathName) {
  // This comes first and may raise, in which case no object is made; a missing or unreadable
  // record after it just leaves zeros and empty texts.
  FTargetPlatform = GetExeTargetPlatform(modulePathName);
  TVersionRecord record = LoadVersionRecord(modulePathName);
  SetRawVersionString(IniValue(record.VersionInfo, kVersionInfoSection, kFileVersionKey));
  FBuildProfile = IniValue(record.VersionInfo, kVersionInfoSection, kBuildProfileKey);
}

TModuleVersion TModuleVersion::CreateFromDisplayString(const std::string& displayString) {
  std::string text = displayString;
  // The display form leaves out a zero release, so "3.14 (Build 9)" is 3.14.0.9: the numbers
  // before the build get their missing release back before the build joins them.
  std::size_t buildAt = text.find(kBuildMarker);
  if (buildAt != std::string::npos) {
    std::string numbers = text.substr(0, buildAt);
    for (auto parts = std::count(numbers.begin(), numbers.end(), '.') + 1; parts < 3; ++parts)
      numbers += ".0";
    // std::size of the marker array counts its terminating NUL, hence the 1 taken off.
    text = numbers + "." + text.substr(buildAt + std::size(kBuildMarker) - 1);
  }
  text = StringReplace(text, kBuildMarker, ".", rfReplaceAll);
  text.erase(std::remove(text.begin(), text.end(), ')'), text.end());

  TModuleVersion version;
  std::size_t platformAt = text.find(kPlatformStart);
  if (platformAt != std::string::npos) {
    std::size_t platformStart = platformAt + std::size(kPlatformStart) - 1;
    std::size_t platformEnd = text.find(']', platformStart);
    if (platformEnd != std::string::npos)
      version.FTargetPlatform = text.substr(platformStart, platformEnd - platformStart);
    // The platform has to go before parsing: a last part such as "9 [win64-x64]" is not an integer
    // and would give build 0. An unclosed bracket is cut off too, leaving the platform empty.
    text.erase(platformAt);
  }
  version.SetRawVersionString(text);
  return version;
}

std::string TModuleVersion::RawVersionString() const {
  return std::to_string(FMajor) + "." + std::to_string(FMinor) + "." + std::to_string(FRelease) +
         "." + std::to_string(FBuild);
}

// Replaces all four numbers, so a shorter text resets the remaining ones to 0; platform, profile
// and path are left alone.
void TModuleVersion::SetRawVersionString(const std::string& value) {
  TVersionNumbers numbers = ParseRawVersion(value);
  FMajor = numbers.Parts[0];
  FMinor = numbers.Parts[1];
  FRelease = numbers.Parts[2];
  FBuild = numbers.Parts[3];
}

// The description is not kept in the object: each call loads the record again, so a file replaced
// since construction gives its new description.
std::string TModuleVersion::BuildDescription() const {
  try {
    return LoadVersionRecord(FModulePathName).Description;
  } catch (...) {
    PassOnOutOfMemory();
    return "";
  }
}

std::string TModuleVersion::GetDisplayString() const {
  std::string display = std::to_string(FMajor) + "." + std::to_string(FMinor);
  if (FRelease != 0) display += "." + std::to_string(FRelease);
  if (FBuild != 0) display += kBuildMarker + std::to_string(FBuild) + ")";
  return display + kPlatformStart + FTargetPlatform + "]";
}

bool TModuleVersion::IsZero() const {
  return FMajor == 0 && FMinor == 0 && FRelease == 0 && FBuild == 0;
}

bool TModuleVersion::IsOlderThan(const TModuleVersion& version) const {
  return CompareVersion(version.FMajor, version.FMinor, version.FRelease, version.FBuild) < 0;
}

bool TModuleVersion::IsNewerThan(const TModuleVersion& version) const {
  return !IsZero() &&
         CompareVersion(version.FMajor, version.FMinor, version.FRelease, version.FBuild) > 0;
}

bool TModuleVersion::IsNewerThanOrSame(const TModuleVersion& version) const {
  return IsNewerThanOrSameAs(version.FMajor, version.FMinor, version.FRelease, version.FBuild);
}

bool TModuleVersion::IsNewerThanOrSameAs(std::int32_t major, std::int32_t minor,
                                         std::int32_t release, std::int32_t build) const {
  return !IsZero() && CompareVersion(major, minor, release, build) >= 0;
}

int TModuleVersion::CompareVersion(std::int32_t major, std::int32_t minor, std::int32_t release,
                                   std::int32_t build) const {
  // Both sides are widened rather than cut to 16 bits, so an argument of 70000 still ranks above a
  // stored 65535, and a negative one below 0.
  const std::int64_t mine[4] = {FMajor, FMinor, FRelease, FBuild};
  const std::int64_t theirs[4] = {major, minor, release, build};
  return CompareKeys(mine, theirs);
}

// Unlike the constructor, this does not determine the target platform, so it does not raise what
// that step raises.
std::string ReadBuildProfile(const std::string& modulePathName) {
  return IniValue(LoadVersionRecord(modulePathName).VersionInfo, kVersionInfoSection,
                  kBuildProfileKey);
}

TDateTime GetFileLastWriteTime(const std::string& fileName) {
  struct stat info;
  if (::stat(fileName.c_str(), &info) != 0) {
    // errno is saved at once, as building the message may change it.
    int error = errno;
    throw EOSError("System Error.  Code: " + std::to_string(error) + ".\n" +
                   std::system_category().message(error));
  }
  std::tm local{};
  localtime_r(&info.st_mtim.tv_sec, &local);
  // A leap second shows as the last second of its minute.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, std::min(local.tm_sec, 59),
                        static_cast<int>(info.st_mtim.tv_nsec / 1000000));
}

void SetFileLastWriteTime(const std::string& fileName, TDateTime localTime) {
  const std::int64_t clockMs = DateTimeToUnixMs(localTime);
  // Rounds down to whole seconds, also before 1970, where plain division would round towards zero:
  // -1500 ms gives -1 - 1 = -2, while -1000 ms gives -1 exactly.
  const std::int64_t clock = clockMs / MSecsPerSec - (clockMs % MSecsPerSec < 0 ? 1 : 0);
  // The first entry is the access time, which UTIME_OMIT leaves unchanged; the second is the
  // modification time.
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(LocalClockToUnixTime(clock)), 0}};
  if (::utimensat(AT_FDCWD, fileName.c_str(), times, 0) != 0) {
    int error = errno;
    throw EOSError("System Error.  Code: " + std::to_string(error) + ".\n" +
                   std::system_category().message(error));
  }
}

}  // namespace halyard
