// The uninstall clean-up and the upgrade seam.
#include "platform/InstallServices.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "core/Exception.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/StoreFile.h"

namespace halyard {

namespace {

std::mutex& UpgradeServiceLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<IUpgradeService>& UpgradeServiceSlot() {
  static std::shared_ptr<IUpgradeService> service;
  return service;
}

std::string ReadUninstallListText(const std::string& listPath) {
  std::ifstream file(listPath, std::ios::binary);
  if (!file)
    throw EOSError("Cannot read the uninstall list \"" + listPath + "\": " +
                   std::error_code(errno, std::generic_category()).message());
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw EOSError("Cannot read the uninstall list \"" + listPath + "\"");
  return text;
}

// Deletes the file `name` stands for; false when it exists and could not be deleted.
bool DeleteListedFile(const std::filesystem::path& folder, const std::string& name,
                      bool& existed) {
  namespace fs = std::filesystem;
  const fs::path path = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  existed = !error && fs::exists(status);
  if (!existed) return true;
  if (!fs::is_regular_file(status) && !fs::is_symlink(status)) return false;
  return fs::remove(path, error) && !error;
}

}  // namespace

std::vector<std::string> ParseUninstallList(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) names.emplace_back(line);
  }
  return names;
}

std::string UninstallListPath() { return UninstallListPath(FolderOfFile(ExecutablePath())); }

std::string UninstallListPath(const std::string& installFolder) {
  return IncludeTrailingPathDelimiter(installFolder) + kUninstallListName;
}

TUninstallOutcome ProcessUninstallList(const std::string& listPath) {
  TUninstallOutcome outcome;
  std::error_code error;
  if (!std::filesystem::is_regular_file(listPath, error)) return outcome;
  outcome.ListFound = true;
  const std::filesystem::path folder = std::filesystem::path(listPath).parent_path();
  TStoreFile list(listPath, "ProcessUninstallList");
  std::size_t noNames = 0;
  for (const std::string& name : ParseUninstallList(ReadUninstallListText(listPath))) {
    // The system reads a name only up to a NUL byte: such a line names no file the installer
    // wrote (a damaged list, or no list), and deleting what its first part names could remove
    // another file. It is left alone, and the list kept beside before it is written again.
    if (name.find('\0') != std::string::npos) {
      ++noNames;
      continue;
    }
    bool existed = false;
    if (!DeleteListedFile(folder, name, existed))
      outcome.Kept.push_back(name);
    else if (existed)
      outcome.Deleted.push_back(name);
  }
  if (noNames > 0) list.LeftOut(std::to_string(noNames) + " lines that are no file name left out");
  if (!list.BeforeSave())
    throw EOSError("Cannot set aside the uninstall list \"" + listPath + "\"; it is left as it is");
  if (outcome.Kept.empty()) {
    if (!std::filesystem::remove(listPath, error) && error)
      throw EOSError("Cannot delete the uninstall list \"" + listPath + "\": " +
                     error.message());
    return outcome;
  }
  std::string text;
  for (const std::string& name : outcome.Kept) text += name + "\n";
  WriteFileAtomically(listPath, text);
  return outcome;
}

void SetUpgradeService(std::shared_ptr<IUpgradeService> service) {
  std::lock_guard<std::mutex> guard(UpgradeServiceLock());
  UpgradeServiceSlot() = std::move(service);
}

std::shared_ptr<IUpgradeService> InstalledUpgradeService() {
  std::lock_guard<std::mutex> guard(UpgradeServiceLock());
  return UpgradeServiceSlot();
}

}  // namespace halyard
