// The program's notion of a version: four numbers with the target platform, build profile and
// build description of a module; read from a program file, shown, parsed back and compared.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "platform/PlatformExceptions.h"

namespace halyard {

// Major.Minor.Release.Build with the module's target platform and build profile; a plain value.
class TModuleVersion {
 public:
  // 0.0.0.0, all texts empty.
  TModuleVersion();
  TModuleVersion(std::uint16_t majorVersion, std::uint16_t minorVersion,
                 std::uint16_t releaseVersion, std::uint16_t buildNumber,
                 const std::string& targetPlatform = "");
  // Reads a program file: its target platform, the version and the build profile of its version
  // record (0.0.0.0 and "" when it has none). Raises what GetExeTargetPlatform raises for the
  // file: it cannot be opened, or it starts like a Windows program without the PE signature.
  explicit TModuleVersion(const std::string& modulePathName);
  // Parses "3.14.3 (Build 9) [win64-x64]"; never raises, text that is not a version gives
  // 0.0.0.0.
  static TModuleVersion CreateFromDisplayString(const std::string& displayString);

  std::uint16_t MajorVersion() const { return FMajor; }
  std::uint16_t MinorVersion() const { return FMinor; }
  std::uint16_t ReleaseVersion() const { return FRelease; }
  std::uint16_t BuildNumber() const { return FBuild; }
  const std::string& BuildProfile() const { return FBuildProfile; }
  const std::string& ModulePathName() const { return FModulePathName; }
  const std::string& TargetPlatform() const { return FTargetPlatform; }
  void SetTargetPlatform(const std::string& value) { FTargetPlatform = value; }

  // "Major.Minor.Release.Build".
  std::string RawVersionString() const;
  // Takes up to four "."-separated integers, left to right; a part that is missing or not an
  // integer gives 0, each value keeps its low 16 bits, and text after the fourth part is ignored.
  void SetRawVersionString(const std::string& value);

  // The build description of the module read (of the running program when the version was not
  // read from a file); "" when there is none or it cannot be read.
  std::string BuildDescription() const;

  // "3.14.3 (Build 9) [win64-x64]": the release only when not 0, the build only when not 0, the
  // platform in brackets always ("3.0 []").
  std::string GetDisplayString() const;

  // 0.0.0.0 (a version that could not be read) is never newer than, nor the same as, another.
  bool IsOlderThan(const TModuleVersion& version) const;
  bool IsNewerThan(const TModuleVersion& version) const;
  bool IsNewerThanOrSame(const TModuleVersion& version) const;
  bool IsNewerThanOrSameAs(std::int32_t major, std::int32_t minor, std::int32_t release,
                           std::int32_t build) const;
  // -1, 0 or 1 as this version is less than, equal to or greater than the four numbers.
  int CompareVersion(std::int32_t major, std::int32_t minor, std::int32_t release,
                     std::int32_t build) const;

 private:
  bool IsZero() const;

  std::string FBuildProfile;
  std::string FModulePathName;
  std::uint16_t FMajor = 0;
  std::uint16_t FMinor = 0;
  std::uint16_t FRelease = 0;
  std::uint16_t FBuild = 0;
  std::string FTargetPlatform;
};

// The "BuildProfile" of a program file's version record, or of the running program when the
// name is empty or is the running program's own path. "" when the file cannot be read or has no
// record or no profile.
std::string ReadBuildProfile(const std::string& modulePathName);

// The file's last-write time as a local date-time. Raises EOSError "System Error.  Code: <n>.
// <text>" when the file cannot be found.
TDateTime GetFileLastWriteTime(const std::string& fileName);
// Sets the file's last-write time from a local date-time (to the second). Raises EOSError as
// GetFileLastWriteTime does when the file cannot be found.
void SetFileLastWriteTime(const std::string& fileName, TDateTime localTime);

}  // namespace halyard
