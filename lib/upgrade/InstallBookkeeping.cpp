#include "upgrade/InstallBookkeeping.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/IoFaultInjection.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/Streams.h"
#include "core/ebCreationLock.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/FolderWalk.h"
#include "platform/InstallServices.h"
#include "platform/Paths.h"
#include "util/ebCRC.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace {

constexpr const char* kStampFormat = "yyyymmddhhnnss";
constexpr const char* kResourceNotFound = "Resource %s not found";
constexpr unsigned kNewFileMode = 0755;

struct TInstallRegistry {
  TebCreationLock Lock;
  std::vector<TResourceInstaller> Installers;
  std::mutex ResourcesLock;
  std::map<std::string, std::string_view> Resources;
};

TInstallRegistry& Registry() {
  static TInstallRegistry registry;
  return registry;
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// "RES_x.dll" and "folder/RES_x" name the resource "RES_x".
std::string ResourceKey(const std::string& resourceName) {
  return std::filesystem::path(resourceName).stem().string();
}

std::string EntryOfZip(std::string_view archiveBytes, const std::string& entryName) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0,
                                                  &error);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) {
    if (source != nullptr) zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw Exception(text);
  }
  zip_error_fini(&error);
  std::string bytes;
  zip_stat_t stat;
  zip_file_t* entry = nullptr;
  if (zip_stat(archive, entryName.c_str(), ZIP_FL_NOCASE, &stat) == 0 &&
      (entry = zip_fopen(archive, entryName.c_str(), ZIP_FL_NOCASE)) != nullptr) {
    char buffer[65536];
    zip_int64_t count = 0;
    while ((count = zip_fread(entry, buffer, sizeof buffer)) > 0)
      bytes.append(buffer, static_cast<std::size_t>(count));
    zip_fclose(entry);
    if (count == 0) {
      zip_discard(archive);
      return bytes;
    }
  }
  std::string text = zip_strerror(archive);
  zip_discard(archive);
  throw Exception(text);
}

}  // namespace

std::string GetInstallFolder(const std::vector<std::string>& params) {
  std::string value;
  if (GetCmdLineValue(params, kInstallParam, value) && !value.empty())
    return IncludeTrailingPathDelimiter(FolderOfFile(value));
  if (GetCmdLineValue(params, kInstallPathParam, value) && !value.empty())
    return IncludeTrailingPathDelimiter(value);
  return IncludeTrailingPathDelimiter(FolderOfFile(ExecutablePath()));
}

std::string GetUninstallListFileName(const std::vector<std::string>& params) {
  return UninstallListPath(GetInstallFolder(params));
}

std::string ReplacementStamp() { return FormatDateTime(kStampFormat, Now()); }

void RecordInstalledFile(const std::string& listPath, const std::string& path) {
  if (path.empty()) return;
  TScopedFd list(RetryOnEintr([&] {
    return ::open(listPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  }));
  if (!list) throw EOSError(OSErrorText(errno));
  std::string line = path + "\n";
  if (RetryOnEintr([&] { return ::write(list.Get(), line.data(), line.size()); }) !=
      static_cast<ssize_t>(line.size()))
    throw EOSError(OSErrorText(errno));
}

void RemoveInstalledFiles(const std::string& listPath) { ProcessUninstallList(listPath); }

std::string ReplaceFileKeepingOld(TStream& content, const std::string& target,
                                  const std::string& oldInfix, TScopedFd* written) {
  std::error_code error;
  const bool existed = std::filesystem::is_regular_file(target, error);
  TAtomicFileWriter writer(target, existed ? std::nullopt : std::optional<unsigned>(kNewFileMode));
  content.SetPosition(0);
  writer.CopyFrom(content, 0);
  TScopedFd reading;
  if (written) reading = writer.OpenForReading();
  std::string old;
  if (existed) {
    old = target + oldInfix + ReplacementStamp();
    ::unlink(old.c_str());
    const bool linked =
        IoFaultDue() ? (errno = IoFaultError(), false) : ::link(target.c_str(), old.c_str()) == 0;
    if (!linked) throw EOSError(OSErrorText(errno));
  }
  try {
    writer.Commit();
  } catch (...) {
    if (!old.empty()) ::unlink(old.c_str());
    throw;
  }
  if (written) *written = std::move(reading);
  return old;
}

void ReplaceFileFromStream(TStream& stream, const std::string& fileName,
                           const std::string& listPath) {
  std::string old = ReplaceFileKeepingOld(stream, fileName, kUpdatedInfix);
  RecordInstalledFile(listPath, fileName);
  if (!old.empty() && ::unlink(old.c_str()) != 0) RecordInstalledFile(listPath, old);
}

void InstallFileIfChanged(const std::string& fileName, TStream& stream,
                          const std::string& listPath) {
  std::error_code error;
  if (std::filesystem::is_regular_file(fileName, error)) {
    TFileStream existing(fileName, fmOpenRead);
    const std::uint32_t existingCRC = CRC32OfStream(existing, 0);
    if (existingCRC == CRC32OfStream(stream, 0)) return;
  }
  ReplaceFileFromStream(stream, fileName, listPath);
}

void DeleteReplacementLeftovers(const std::string& fileName, const std::string& infix) {
  namespace fs = std::filesystem;
  const std::string prefix = FileNameOf(fileName);
  std::error_code error;
  for (const fs::directory_entry& entry : FolderEntries(FolderOfFile(fileName), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.find(infix, prefix.size()) == std::string::npos)
      continue;
    std::error_code ignored;
    if (entry.is_regular_file(ignored)) fs::remove(entry.path(), ignored);
  }
}

void DeleteUpdatedLeftovers(const std::string& fileName) {
  DeleteReplacementLeftovers(fileName, kUpdatedInfix);
}

void RegisterInstallResource(const std::string& resourceName, std::string_view bytes) {
  std::lock_guard<std::mutex> guard(Registry().ResourcesLock);
  Registry().Resources[ResourceKey(resourceName)] = bytes;
}

void InstallFileFromResource(const std::string& resourceName, const std::string& fileName,
                             bool zipped, const std::string& listPath) {
  std::string_view bytes;
  {
    std::lock_guard<std::mutex> guard(Registry().ResourcesLock);
    auto found = Registry().Resources.find(ResourceKey(resourceName));
    if (found == Registry().Resources.end())
      throw EQDException(kResourceNotFound, {ResourceKey(resourceName)});
    bytes = found->second;
  }
  TStringStream content(zipped ? EntryOfZip(bytes, FileNameOf(fileName)) : std::string(bytes));
  InstallFileIfChanged(fileName, content, listPath);
  DeleteUpdatedLeftovers(fileName);
}

void RegisterResourceInstaller(TResourceInstaller installer) {
  TCreationLockGuard guard(Registry().Lock);
  Registry().Installers.push_back(std::move(installer));
}

void RunResourceInstallers(const std::string& folder, const std::string& listPath) {
  TCreationLockGuard guard(Registry().Lock);
  for (const TResourceInstaller& installer : Registry().Installers)
    installer(IncludeTrailingPathDelimiter(folder), listPath);
}

void ClearResourceInstallers() {
  TCreationLockGuard guard(Registry().Lock);
  Registry().Installers.clear();
}

TStartupInstall RunStartupResourceInstallers(const std::vector<std::string>& params) {
  if (HasCmdLineSwitch(params, kUninstallResourcesSwitch)) return TStartupInstall::Skipped;
  RunResourceInstallers(GetInstallFolder(params), GetUninstallListFileName(params));
  return HasCmdLineSwitch(params, kInstallDllsSwitch) ? TStartupInstall::InstalledOnly
                                                      : TStartupInstall::Installed;
}

}  // namespace halyard
