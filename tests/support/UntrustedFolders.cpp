// Folders open to another user, planted for the roads that refuse them.
#include "support/UntrustedFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace halyard {

namespace {

constexpr uid_t kOtherUser = 12345;

// Both the mode cases and the ownership cases expect this text, so it names the folder that was
// altered, which is the parent in the "above it" cases.
std::string Changeable(const std::string& folder) {
  return "The folder '" + folder +
         "' may be changed by another user: it must belong to this user or to root and be "
         "writable by no one else";
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// The mode is read when the case is built, not when it is planted, so the list must be made while
// the folder is still private. From 0700, S_IWOTH plants 0702 and S_IWGRP 0720; Undo sets 0700
// again.
TUntrustedFolderCase WithMode(const std::string& name, const std::string& folder, mode_t added) {
  const mode_t mode = ModeOf(folder);
  return {name, [=] { ::chmod(folder.c_str(), mode | added); },
          [=] { ::chmod(folder.c_str(), mode); }, Changeable(folder)};
}

// Without root the chown changes nothing and its result is dropped, hence the closing true, which
// sets RootOnly.
TUntrustedFolderCase OfAnotherUser(const std::string& name, const std::string& folder) {
  return {name, [=] { (void)::chown(folder.c_str(), kOtherUser, ::getegid()); },
          [=] { (void)::chown(folder.c_str(), ::geteuid(), ::getegid()); }, Changeable(folder),
          true};
}

}  // namespace

std::vector<TUntrustedFolderCase> UntrustedFolderCases(const std::string& folder) {
  namespace fs = std::filesystem;
  const std::string parent = fs::path(folder).parent_path().string();
  const std::string real = folder + ".real";
  return {
      {"private", [] {}, [] {}, ""},
      WithMode("writable by others", folder, S_IWOTH),
      WithMode("writable by its group", folder, S_IWGRP),
      WithMode("the folder above it writable by others", parent, S_IWOTH),
      {"a link to a private folder",
       [=] {
         fs::rename(folder, real);
         fs::create_directory_symlink(real, folder);
       },
       [=] {
         // Removes the link alone, not its target; the real folder can only take its name back
         // once the link is gone.
         fs::remove(folder);
         fs::rename(real, folder);
       },
       folder + " is a link"},
      OfAnotherUser("another user's", folder),
      OfAnotherUser("the folder above it another user's", parent),
  };
}

}  // namespace halyard
