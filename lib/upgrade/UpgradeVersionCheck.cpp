// The synchronous upgrade check and the rules every upgrade path shares. Programs are started
// with an argument vector, never through a shell; a package is unpacked only inside its own
// folder, and nothing from it is executable but the install tool it names.
#include "upgrade/UpgradeVersionCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "platform/ChildProcess.h"
#include "platform/ModuleVersion.h"
#include "platform/TempFiles.h"
#include "upgrade/ReleaseFile.h"
#include "upgrade/UUpgradeDownloader.h"
#include "upgrade/UUpgradeableClients.h"
#include "upgrade/UpgradeStatus.h"
#include "upgrade/ebHash2.h"
#include "upgrade/ebRecursiveFileUtils.h"
#include "util/ebCmdLine.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

[[noreturn]] void RaiseParameterError(const std::string& message) {
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(), message);
}

std::mutex& HooksLock() {
  static std::mutex lock;
  return lock;
}

TUpgradeProcessHooks& Hooks() {
  static TUpgradeProcessHooks hooks;
  return hooks;
}

std::atomic<std::uint64_t>& ExpansionLimit() {
  static std::atomic<std::uint64_t> limit{kMaxUnpackedPackageBytes};
  return limit;
}

// `program` (when set) is the program's own file, open: its path is not looked up again.
void Spawn(std::vector<std::string> arguments, int program = -1) {
  TSpawnRequest request;
  request.Arguments = std::move(arguments);
  request.ProgramFile = program;
  const TUpgradeProcessHooks hooks = UpgradeProcessHooks();
  if (hooks.Spawn)
    hooks.Spawn(request);
  else
    SpawnDetached(request);
}

// An empty argument is quoted too, so that it is not lost between its neighbours' blanks.
bool NeedsQuotes(const std::string& argument) {
  return argument.empty() || argument.find_first_of(" \"\\") != std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Unpacking a package

bool SafeEntryName(const std::string& name) {
  const bool driveLetter = name.size() > 1 && name[1] == ':';
  return !driveLetter && IsPathInsideItsFolder(name);
}

// A package's paths may use either separator.
std::string WithSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string ZipText(zip_t* archive) {
  return zip_strerror(archive);
}

// The folder `path` (relative, "/"-separated) below the folder open on `root`, made (0700) where
// missing and opened level by level, never through a link.
TScopedFd OpenFolderBelow(int root, const std::string& path, const std::string& shown) {
  TScopedFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  std::size_t at = 0;
  while (folder && at < path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string level = path.substr(at, slash - at);
    at = slash + 1;
    if (level.empty() || level == ".") continue;
    if (::mkdirat(folder.Get(), level.c_str(), 0700) != 0 && errno != EEXIST) break;
    folder.Reset(::openat(folder.Get(), level.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!folder)
    throw EFCreateError("Cannot create directory \"" + shown + "\". " + std::strerror(errno));
  return folder;
}

// Splits "a/b/c" into the folder part "a/b" and the name "c".
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Extracts every entry of the archive open at `zipFile` into the folder open on `root` (shown as
// `folder`), the tool alone executable, and gives the tool's file open for reading. Refuses the
// whole package, with nothing written, when an entry could reach outside the folder or is no
// plain file or folder, or when the entries' sizes add up to more than the expansion limit; the
// bytes are counted again as they are written, so an entry that holds more than it declares is
// stopped there too.
TScopedFd ExtractPackage(int zipFile, int root, const std::string& folder,
                         const std::string& tool) {
  int code = 0;
  // The archive reads a descriptor of its own onto the same open file, and closes it.
  const int reading = ::fcntl(zipFile, F_DUPFD_CLOEXEC, 0);
  if (reading < 0 || ::lseek(reading, 0, SEEK_SET) != 0) {
    if (reading >= 0) ::close(reading);
    throw EOSError(OSErrorText(errno));
  }
  zip_t* archive = zip_fdopen(reading, ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    ::close(reading);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw Exception(text);
  }
  struct TClose {
    zip_t* Archive;
    ~TClose() { zip_discard(Archive); }
  } close{archive};
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  const std::uint64_t limit = ExpansionLimit().load();
  const std::string tooLarge = FormatUpgradeText(kPackageExpandsTooFar, {std::to_string(limit)});
  // Every entry is judged before anything is written, and a package without its tool is not
  // unpacked at all.
  bool hasTool = false;
  std::uint64_t declared = 0;
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    const std::string name = raw != nullptr ? raw : "";
    hasTool = hasTool || WithSlashes(name) == tool;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, &system,
                                     &attributes);
    const mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    const bool special = mode != 0 && !S_ISREG(mode) && !S_ISDIR(mode);
    if (!SafeEntryName(name) || special) throw Exception(FormatUpgradeText(kUnsafeZipEntry, {name}));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) != 0) {
      if (stat.size > limit - std::min(declared, limit)) throw Exception(tooLarge);
      declared += stat.size;
    }
  }
  if (!hasTool) throw Exception(kInstallToolInZip);
  std::uint64_t written = 0;
  TScopedFd toolFile;
  for (zip_int64_t index = 0; index < count; ++index) {
    const std::string name =
        WithSlashes(zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW));
    const std::string shown = folder + "/" + name;
    if (!name.empty() && name.back() == '/') {
      OpenFolderBelow(root, name, shown);
      continue;
    }
    const std::pair<std::string, std::string> split = FolderAndName(name);
    const std::string& fileName = split.second;
    const TScopedFd parent = OpenFolderBelow(root, split.first, shown);
    const bool executable = name == tool;
    TScopedFd out(RetryOnEintr([&] {
      return ::openat(parent.Get(), fileName.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      executable ? 0700 : 0600);
    }));
    if (out.Get() < 0)
      throw EFCreateError("Cannot create file \"" + shown + "\". " + std::strerror(errno));
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr) throw Exception(ZipText(archive));
    char block[64 * 1024];
    for (;;) {
      const zip_int64_t got = zip_fread(entry, block, sizeof block);
      if (got < 0) {
        const std::string text = zip_file_strerror(entry);
        zip_fclose(entry);
        throw Exception(text);
      }
      if (got == 0) break;
      written += static_cast<std::uint64_t>(got);
      if (written > limit) {
        zip_fclose(entry);
        throw Exception(tooLarge);
      }
      const char* from = block;
      zip_int64_t left = got;
      while (left > 0) {
        const ssize_t put = RetryOnEintr([&] { return ::write(out.Get(), from, left); });
        if (put <= 0) {
          zip_fclose(entry);
          throw EWriteError("Stream write error");
        }
        from += put;
        left -= put;
      }
    }
    zip_fclose(entry);
    // The tool is started from a descriptor opened now, once it is no longer open for writing.
    if (executable) {
      out.Reset();
      toolFile = OpenFileAt(parent.Get(), fileName);
      if (!toolFile) throw Exception(kInstallToolInZip);
    }
  }
  return toolFile;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string UpgradeBuildPlatform() {
  static const std::string platform = [] {
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    return self.empty() ? std::string() : UpgradeTargetPlatform(self);
  }();
  return platform;
}

std::string MakeUpgradeClientName(const std::string& fileName, const std::string& platform,
                                  const std::string& modulePath) {
  return fileName + ":" + platform + "|" + ReadBuildProfile(modulePath);
}

bool ValidateUpgradeCandidate(const std::string& clientName, TUpgradeableClient& release,
                              const std::string& expectedPlatform,
                              const std::string& targetFilename) {
  if (release.MajorVersion() == 0 && release.MinorVersion() == 0 &&
      release.ReleaseVersion() == 0 && release.BuildNumber() == 0)
    return false;
  if (release.PackageDescription().empty()) throw Exception(kSecurePackageRequired);
  release.LoadFromPackageDescription(clientName, release.PackageDescription(), true);
  if (expectedPlatform != release.TargetPlatform())
    RaiseParameterError(FormatUpgradeText(kIncorrectTargetPlatform, {expectedPlatform,
                                                              release.TargetPlatform()}));
  const std::string runningProfile = ReadBuildProfile(targetFilename);
  if (runningProfile != release.BuildProfile())
    RaiseParameterError(FormatUpgradeText(kProfileMismatch, {release.BuildProfile(), runningProfile}));
  if (release.TargetEnvironment() != kRequiredEnvironment)
    RaiseParameterError(
        FormatUpgradeText(kEnvironmentMismatch, {release.TargetEnvironment(), kRequiredEnvironment}));
  return true;
}

std::string JoinStartParams(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!NeedsQuotes(argument)) {
      text += argument;
    } else {
      text += '"';
      for (const char c : argument) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
      }
      text += '"';
    }
    text += ' ';
  }
  return text;
}

std::vector<std::string> SplitStartParams(const std::string& text) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::string argument;
    if (text[at] == '"') {
      ++at;
      while (at < text.size() && text[at] != '"') {
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        argument += text[at++];
      }
      ++at;  // the closing quote
    } else {
      while (at < text.size() && text[at] != ' ') argument += text[at++];
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string GetStartParams() {
  return JoinStartParams(CmdLineParams());
}

void LaunchUpgradeInstaller(const std::string& newExecutable, const std::string& target,
                            const std::string& startParams, const std::string& expectedSHA256) {
  if (expectedSHA256.empty()) throw Exception(kInvalidHashExpectation);
  // What is started is a copy made, and hashed, from one descriptor onto the downloaded file, in a
  // folder made afresh that only this user can write into, below folders no one else may change;
  // that folder and the copy are used through their descriptors from then on, so a name swapped
  // after the check (a link put for the temporary folder) never decides what runs.
  const TScopedFd downloaded = OpenOwnFile(newExecutable);
  if (!downloaded) throw Exception(kReplacedBeforeStart);
  const std::string name = std::filesystem::path(newExecutable).filename().string();
  const std::string localTemp = GetLocalTempDirectory();
  const TScopedFd temp = OpenPrivateFolder(localTemp);
  const TUpgradeFolderLock lock(temp.Get());
  const std::string folder = localTemp + "/" + name + kVerifiedFolderSuffix;
  const std::string executable = folder + "/" + name;
  const TScopedFd verified =
      MakeFreshPrivateFolderAt(temp.Get(), name + kVerifiedFolderSuffix, folder);
  TScopedFd copy = CreatePrivateFileAt(verified.Get(), name, 0700, executable);
  const std::string digest = CopyWithDigestTo(downloaded.Get(), copy.Get());
  copy.Reset();
  // Opened again for reading only: a program still open for writing cannot be started.
  const TScopedFd program = OpenFileAt(verified.Get(), name);
  if (digest != expectedSHA256 || !program) {
    ::unlinkat(verified.Get(), name.c_str(), 0);
    throw Exception(kReplacedBeforeStart);
  }
  std::string nameSpaceID;
  try {
    nameSpaceID = HDToDisplayText(HL7RegistrarServices()->MyAssigningFacility());
  } catch (const Exception& error) {
    UpgradeLogError(error, "LaunchUpgradeInstaller");
  }
  Spawn({executable, "install=" + target, "startparams=" + startParams,
         "NameSpaceID=" + nameSpaceID},
        program.Get());
}

void RunProgram(const std::string& fileName, const std::string& params) {
  std::vector<std::string> arguments = {fileName};
  for (std::string& argument : SplitStartParams(params)) arguments.push_back(std::move(argument));
  Spawn(std::move(arguments));
}

std::vector<std::string> InstallToolArguments(const std::string& params,
                                              const std::string& unzipFolder) {
  std::vector<std::string> arguments = SplitStartParams(params);
  // Split first: the folder, blanks and quotes and all, stays inside the argument it is put in.
  for (std::string& argument : arguments)
    argument = StringReplace(argument, kUnzipPlaceholder, unzipFolder, rfReplaceAll | rfIgnoreCase);
  return arguments;
}

std::uint64_t SetMaxUnpackedPackageBytes(std::uint64_t bytes) {
  return ExpansionLimit().exchange(bytes);
}

void SetUpgradeProcessHooks(TUpgradeProcessHooks hooks) {
  std::lock_guard<std::mutex> guard(HooksLock());
  Hooks() = std::move(hooks);
}

TUpgradeProcessHooks UpgradeProcessHooks() {
  std::lock_guard<std::mutex> guard(HooksLock());
  return Hooks();
}

// ---------------------------------------------------------------------------------------------

TSynchVersionCheckClient::TSynchVersionCheckClient(const std::string& serverName)
    : TSynchVersionCheckClient(serverName,
                               std::filesystem::read_symlink("/proc/self/exe").string(), "") {}

TSynchVersionCheckClient::TSynchVersionCheckClient(const std::string& serverName,
                                                   const std::string& targetFilename,
                                                   const std::string& packageName)
    : FLocalVersion(std::make_unique<TUpgradeableClient>()),
      FServerName(serverName.empty() ? kDefaultUpgradeServer : serverName),
      FTargetFilename(targetFilename) {
  const std::string namePart = !packageName.empty()
                                   ? packageName
                                   : std::filesystem::path(targetFilename).filename().string();
  FClientName = MakeUpgradeClientName(namePart, UpgradeBuildPlatform(), targetFilename);
  FLocalVersion->ReadFromFile(targetFilename);
  FLocalVersion->SetTargetPlatform(UpgradeBuildPlatform());
}

TSynchVersionCheckClient::~TSynchVersionCheckClient() = default;

bool TSynchVersionCheckClient::CheckForUpdatesAndChangeover() {
  try {
    TUpgradeableClient release;
    UpgradeStatusText("Checking for Updates", kUpgradeProgressGlyph);
    release.LoadFromServer(FClientName, FServerName);
    if (!ValidateUpgradeCandidate(FClientName, release, FLocalVersion->TargetPlatform(),
                                  FTargetFilename) ||
        !release.VerifiedRelease() || !release.IsNewerThan(FLocalVersion.get()))
      return false;
    const TVerifiedRelease verified = *release.VerifiedRelease();
    // The one name of the release's file: downloaded into, checked and used under it alone.
    FTempFilename = release.PackageFlag()
                        ? TUpgradeDownloader::LocalUpgradeIntermediateTargetFilename(
                              release.PackagedFile(), FClientName, true, false)
                        : TUpgradeDownloader::LocalUpgradeIntermediateTargetFilename(
                              FTargetFilename, FClientName, false, false);
    // A package that could not be installed is refused before anything is fetched.
    if (!release.PackageType().empty()) CheckZipPackage(release);
    UpgradeStatusText("Downloading Update", kUpgradeProgressGlyph);
    std::string stamp = release.FileTS();
    stamp.erase(std::min(stamp.find_first_of("+-"), stamp.size()));
    FRemoteDateTime = HL7TSToDateTime(stamp, 0);
    if (!DownloadClient(release, verified)) return false;
    if (!release.PackageType().empty()) {
      InstallZipPackage(release, verified);
      return true;
    }
    LaunchUpgradeInstaller(FTempFilename, FTargetFilename, GetStartParams(), verified.SHA256());
    const TUpgradeProcessHooks hooks = UpgradeProcessHooks();
    // The upgrade task has no window to wait in: it ends, and the new version takes over.
    if (!(hooks.HasMainWindow && hooks.HasMainWindow())) {
      if (hooks.Halt)
        hooks.Halt();
      else
        std::_Exit(0);
    }
    return true;
  } catch (const Exception& error) {
    UpgradeStatusText("Error Updating Client: " + error.Message(), kUpgradeErrorGlyph);
    UpgradeLogError(error, "TSynchVersionCheckClient.CheckForUpdatesAndChangeover");
    return false;
  }
}

bool TSynchVersionCheckClient::DownloadClient(TUpgradeableClient& release,
                                              const TVerifiedRelease& verified) {
  try {
    TUpgradeDownloader downloader(FClientName, verified, release.URLs(),
                                  nullptr, FRemoteDateTime, release.TryServerConnection(),
                                  release.PreferServerConnection(), release.PackagedFile(),
                                  FServerName, false, release.UseServerType());
    downloader.SetTempFilename(FTempFilename);
    downloader.Download();
    UpgradeStatusText("Updated client downloaded", kUpgradeProgressGlyph);
    return true;
  } catch (const Exception& error) {
    UpgradeLogError(error, "TSynchVersionCheckClient.DownloadClient");
    UpgradeStatusText("Error Downloading update: " + error.Message(), kUpgradeErrorGlyph);
    return false;
  }
}

std::string TSynchVersionCheckClient::ZipFolder() const {
  return GetTempDirectory() + "/" + std::filesystem::path(FTempFilename).stem().string();
}

std::string TSynchVersionCheckClient::CheckZipPackage(const TUpgradeableClient& release) const {
  if (!SameText(release.PackageType(), kZipPackageType))
    throw ENotSupportedException(FormatUpgradeText(kPackageTypeNotSupported, {release.PackageType()}));
  const std::string tool = release.ZipPackageInstallTool();
  if (tool.empty()) throw ENotSupportedException(kZipNeedsInstallTool);
  if (tool.find("..") != std::string::npos) throw Exception(kInstallToolInZip);
  // A name without an extension would make the package's file its own unzip folder.
  const std::string folder = ZipFolder();
  if (std::filesystem::path(FTempFilename).filename().empty() ||
      std::filesystem::path(folder) == std::filesystem::path(FTempFilename))
    throw Exception(FormatUpgradeText(kPackageIsItsFolder, {release.PackagedFile()}));
  return WithSlashes(tool);
}

void TSynchVersionCheckClient::InstallZipPackage(const TUpgradeableClient& release,
                                                 const TVerifiedRelease& verified) {
  const std::string toolEntry = CheckZipPackage(release);
  const std::string folder = ZipFolder();
  // The archive is read through the descriptor whose content was just hashed.
  const TScopedFd package = OpenOwnFile(FTempFilename);
  if (!package || DescriptorDigest(package.Get()) != verified.SHA256())
    throw Exception(kReplacedBeforeUnpack);
  // The temporary folder is judged once and used through its descriptor from then on: nothing
  // is unpacked into, or started from, whatever its name leads to later.
  const std::string tempFolder = GetTempDirectory();
  const TScopedFd temp = OpenPrivateFolder(tempFolder);
  const TUpgradeFolderLock lock(temp.Get());
  const TScopedFd unzipped = MakeFreshPrivateFolderAt(
      temp.Get(), std::filesystem::path(folder).filename().string(), folder);
  const TScopedFd tool = ExtractPackage(package.Get(), unzipped.Get(), folder, toolEntry);
  std::vector<std::string> arguments = {folder + "/" + toolEntry};
  for (std::string& argument : InstallToolArguments(release.ZipPackageInstallToolParams(), folder))
    arguments.push_back(std::move(argument));
  Spawn(std::move(arguments), tool.Get());
}

}  // namespace halyard
