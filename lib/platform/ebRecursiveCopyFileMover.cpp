// Folder moves file by file.
#include "platform/ebRecursiveCopyFileMover.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/Exception.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"

namespace halyard {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

bool IsHidden(const fs::directory_entry& entry) {
  std::string name = entry.path().filename().string();
  return !name.empty() && name[0] == '.';
}

std::string Join(const std::string& folder, const std::string& name) {
  return IncludeTrailingPathDelimiter(folder) + name;
}

}  // namespace

void WalkFolderTree(const std::string& source, const std::string& destination,
                    const TWalkFileCallback& file, const TWalkFolderCallback& folderAfter,
                    const TWalkFolderCallback& folderBefore) {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : FolderEntries(source)) {
    if (IsHidden(entry)) continue;
    std::error_code error;
    // Links are not followed, so a link cannot lead the walk out of the tree or round in a loop.
    fs::file_status status = entry.symlink_status(error);
    if (error) continue;
    if (fs::is_directory(status))
      folders.push_back(entry.path().filename().string());
    else if (fs::is_regular_file(status))
      files.push_back(entry.path().filename().string());
  }
  for (const std::string& name : folders) {
    std::string from = Join(source, name);
    std::string to = Join(destination, name);
    if (folderBefore) folderBefore(from, to);
    WalkFolderTree(from, to, file, folderAfter, folderBefore);
    if (folderAfter) folderAfter(from, to);
  }
  if (file)
    for (const std::string& name : files) file(name, source, destination);
}

void MoveFolderContents(const std::string& source, const std::string& destination) {
  if (Trim(source).empty()) throw EInOutError("Source directory invalid: " + Quoted(source));
  if (Trim(destination).empty())
    throw EInOutError("Destination directory invalid: " + Quoted(destination));
  if (!DirectoryExists(source))
    throw EInOutError("Source directory does not exist: " + Quoted(source));

  WalkFolderTree(
      source, destination,
      [](const std::string& name, const std::string& from, const std::string& to) {
        std::error_code error;
        if (!fs::copy_file(Join(from, name), Join(to, name), fs::copy_options::none, error))
          throw EInOutError(error ? error.message() : ErrnoText(EEXIST));
      },
      nullptr,
      [](const std::string&, const std::string& to) {
        if (!ForceDirectories(to)) throw EInOutError("Could not make directory " + Quoted(to));
      });
  WalkFolderTree(
      source, destination,
      [](const std::string& name, const std::string& from, const std::string&) {
        std::string path = Join(from, name);
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) ::chmod(path.c_str(), info.st_mode | S_IWUSR);
      },
      nullptr, nullptr);
  WalkFolderTree(
      source, destination,
      [](const std::string& name, const std::string& from, const std::string&) {
        std::string path = Join(from, name);
        if (::unlink(path.c_str()) != 0) throw EInOutError(ErrnoText(errno));
      },
      [](const std::string& from, const std::string&) {
        if (::rmdir(from.c_str()) != 0)
          throw EInOutError("Could not remove directory " + Quoted(from));
      },
      nullptr);
}

void MoveFolder(const std::string& source, const std::string& destination) {
  if (!DirectoryExists(source) || DirectoryExists(destination)) return;
  if (!ForceDirectories(destination))
    throw EInOutError("Could not make directory " + Quoted(destination));
  MoveFolderContents(source, destination);
  if (::rmdir(ExcludeTrailingPathDelimiter(source).c_str()) != 0)
    throw EInOutError("Could not remove directory " + Quoted(source));
}

}  // namespace halyard
