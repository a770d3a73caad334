// The upgrade paths' shared rules and the synchronous check: the name a program asks for its
// releases under, the acceptance of a release, the start parameters, the hand-over to a new
// version or a package's install tool, and the whole check on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DateUtils.h"

namespace halyard {

class TUpgradeableClient;
class TVerifiedRelease;
struct TSpawnRequest;

inline constexpr const char* kRequiredEnvironment = "production";
inline constexpr const char* kDefaultUpgradeServer = "DEFAULT";
inline constexpr const char* kZipPackageType = "zip";
inline constexpr const char* kUnzipPlaceholder = "$(unzipped_tmp)";
inline constexpr const char* kSecurePackageRequired = "Secure Upgrade Package is required";
inline constexpr const char* kIncorrectTargetPlatform =
    "Upgrade available is for incorrect target platform. Expecting \"%s\", but got \"%s\"";
inline constexpr const char* kProfileMismatch =
    "The upgrade available's application profile \"%s\" does not match the currently running "
    "profile \"%s\"";
inline constexpr const char* kEnvironmentMismatch =
    "The upgrade available's target environment \"%s\" does not match the currently running "
    "environment \"%s\"";
inline constexpr const char* kPackageTypeNotSupported = "PackageType=%s is not supported";
inline constexpr const char* kZipNeedsInstallTool = "PackageType=zip requires ZipPackageInstallTool";
inline constexpr const char* kInstallToolInZip =
    "ZipPackageInstallTool must only be a filename within the zip";
inline constexpr const char* kUnsafeZipEntry = "Unsafe entry in upgrade package: %s";
inline constexpr const char* kReplacedBeforeStart =
    "The downloaded upgrade changed before it was started";
inline constexpr const char* kReplacedBeforeUnpack =
    "The downloaded upgrade changed before it was unpacked";
inline constexpr const char* kPackageIsItsFolder =
    "Upgrade package \"%s\" needs a file name extension: its file and its unzip folder would be "
    "the same path";
inline constexpr const char* kPackageExpandsTooFar =
    "The upgrade package was refused: its entries expand to more than %s bytes";
// What a package's entries may expand to, all together, unless SetMaxUnpackedPackageBytes says
// otherwise.
inline constexpr std::uint64_t kMaxUnpackedPackageBytes = 4ull * 1024 * 1024 * 1024;
// The folder, beside the download, that holds the copy of a new version that is started.
inline constexpr const char* kVerifiedFolderSuffix = ".verified";

// The platform this build runs on and accepts releases for ("linux-x86_64").
std::string UpgradeBuildPlatform();

// FileName ":" Platform "|" and the build profile of the executable at `modulePath` (the bar
// also when the profile is empty).
std::string MakeUpgradeClientName(const std::string& fileName, const std::string& platform,
                                  const std::string& modulePath);

// False for a release of version 0.0.0.0 (the server offers none); merges the signed package
// description into the record and raises for a release without one, for another platform, build
// profile or environment. Only after true does the record hold a VerifiedRelease(), the one source
// of what a download may be checked against.
bool ValidateUpgradeCandidate(const std::string& clientName, TUpgradeableClient& release,
                              const std::string& expectedPlatform,
                              const std::string& targetFilename);

// The running program's arguments, each followed by one blank. An argument holding a blank, a
// double quote or a backslash is written in double quotes with \" and \\; SplitStartParams reads
// the text back into the same arguments.
std::string GetStartParams();
std::string JoinStartParams(const std::vector<std::string>& arguments);
std::vector<std::string> SplitStartParams(const std::string& text);

// Starts the downloaded `newExecutable` as the installer of `target`, with the arguments
// "install=", "startparams=" and "NameSpaceID=" (the installation's assigning facility). What
// starts is a copy (0700) in a folder made afresh for it, "<name>.verified" in the local temporary
// folder, made from one descriptor onto the download and started only when the bytes copied have
// `expectedSHA256`; otherwise it raises kReplacedBeforeStart and starts nothing, and without an
// expected digest "Invalid hash expectation".
void LaunchUpgradeInstaller(const std::string& newExecutable, const std::string& target,
                            const std::string& startParams, const std::string& expectedSHA256);
// Starts a program with the arguments read from `params` by the start-parameter rule; no shell.
void RunProgram(const std::string& fileName, const std::string& params);
// A package's install tool arguments: `params` split by the start-parameter rule, then
// "$(unzipped_tmp)" (any letter case) replaced by `unzipFolder` inside each, so a folder with
// blanks or quotes stays one argument.
std::vector<std::string> InstallToolArguments(const std::string& params,
                                              const std::string& unzipFolder);
// Sets what a package's entries may expand to (kPackageExpandsTooFar beyond it); gives the
// bound before.
std::uint64_t SetMaxUnpackedPackageBytes(std::uint64_t bytes);

// How the upgrade starts programs and ends this one; the program installs its own, tests record.
struct TUpgradeProcessHooks {
  std::function<void(const TSpawnRequest&)> Spawn;  // default: SpawnDetached
  std::function<bool()> HasMainWindow;              // default: false
  std::function<void()> Terminate;  // ask the application to end normally; default: Halt
  std::function<void()> Halt;       // end at once with exit code 0; default: _exit(0)
};
void SetUpgradeProcessHooks(TUpgradeProcessHooks hooks);
TUpgradeProcessHooks UpgradeProcessHooks();

// The whole upgrade of one executable against one server, on the calling thread.
class TSynchVersionCheckClient {
 public:
  // The running executable; an empty server name is "DEFAULT".
  explicit TSynchVersionCheckClient(const std::string& serverName);
  TSynchVersionCheckClient(const std::string& serverName, const std::string& targetFilename,
                           const std::string& packageName);
  ~TSynchVersionCheckClient();
  TSynchVersionCheckClient(const TSynchVersionCheckClient&) = delete;
  TSynchVersionCheckClient& operator=(const TSynchVersionCheckClient&) = delete;

  // True when a newer release was downloaded and handed over; false when there is none, it was
  // refused or anything failed (reported as status text and log, never raised).
  bool CheckForUpdatesAndChangeover();

  const std::string& ClientName() const { return FClientName; }
  const std::string& TempFilename() const { return FTempFilename; }
  const TUpgradeableClient& LocalVersion() const { return *FLocalVersion; }

 private:
  bool DownloadClient(TUpgradeableClient& release, const TVerifiedRelease& verified);
  // The unzip folder: the temporary folder and the package file's name without its extension.
  std::string ZipFolder() const;
  // Raises when the package could not be installed (its type, its tool, a file name that is its
  // own unzip folder); gives the tool's entry in the archive.
  std::string CheckZipPackage(const TUpgradeableClient& release) const;
  // Unpacks the downloaded package, read through a descriptor whose content has the verified
  // digest, into a new unzip folder, and starts its install tool.
  void InstallZipPackage(const TUpgradeableClient& release, const TVerifiedRelease& verified);

  std::unique_ptr<TUpgradeableClient> FLocalVersion;
  std::string FClientName;
  std::string FServerName;
  std::string FTempFilename;
  TDateTime FRemoteDateTime = 0;
  std::string FTargetFilename;
};

}  // namespace halyard
