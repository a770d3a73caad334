// Folders for tests.
#include "support/ScopedFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include "core/Streams.h"

namespace halyard {

namespace fs = std::filesystem;

// Makes folders with unique or test-specific names and clears them away, either when a scope ends
// or when the process does. Folders without a scope go into one locked map from path to owning
// process id, which an exit handler empties. Both ways of removal end in RemoveFolderTree, which
// ignores errors so that cleaning up never fails a test.
ScopedFolder::ScopedFolder(const std::string& prefix) {
  std::string pattern = testing::TempDir() + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a test folder from " + pattern + ": " +
                             std::strerror(errno));
  FPath = pattern;
}

ScopedFolder::~ScopedFolder() {
  RemoveFolderTree(FPath);
}

std::string ScopedFolder::Write(const std::string& name, std::string_view bytes) const {
  std::string fileName = File(name);
  WriteStringToFile(fileName, bytes);
  return fileName;
}

void RemoveFolderTree(const std::string& folder) {
  // A test may have made folders read-only to provoke a failure; removal needs them writable.
  std::error_code ignored;
  // The top folder comes first, since the iterator must be able to read it to start.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto entry = fs::recursive_directory_iterator(folder, ignored);
       entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
    // An entry is opened up before increment steps into it, so nested read-only folders are
    // reached too, parent before child.
    if (entry->is_directory(ignored))
      fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(folder, ignored);
}

namespace {

// The folders to remove at the end of the process, each with the process that asked. Never
// destroyed: a framework destroyed with the statics after the removal still finds it.
struct TProcessFolders {
  std::mutex Lock;
  std::map<std::string, pid_t> Made;
};

TProcessFolders& ProcessFolders() {
  static TProcessFolders* folders = [] {
    auto* made = new TProcessFolders;
    // Registered once, on first use of the map. The handler can call ProcessFolders() again
    // because the static is set long before exit.
    std::atexit([] {
      TProcessFolders& all = ProcessFolders();
      std::lock_guard<std::mutex> guard(all.Lock);
      for (auto entry = all.Made.begin(); entry != all.Made.end();) {
        // A forked child inherits both the map and this handler; the id check keeps it from
        // deleting folders its parent still uses.
        if (entry->second != ::getpid()) {
          ++entry;
          continue;
        }
        RemoveFolderTree(entry->first);
        entry = all.Made.erase(entry);
      }
    });
    return made;
  }();
  return *folders;
}

}  // namespace

std::string MakeProcessFolder(const std::string& prefix) {
  std::string pattern = testing::TempDir() + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a test folder from " + pattern + ": " +
                             std::strerror(errno));
  // The trailing separator is part of the map's key, so RemoveProcessFolder finds the folder only
  // by the exact text returned here.
  RemoveAtProcessEnd(pattern + "/");
  return pattern + "/";
}

void RemoveAtProcessEnd(const std::string& folder) {
  TProcessFolders& folders = ProcessFolders();
  std::lock_guard<std::mutex> guard(folders.Lock);
  // Registering a folder again replaces its owner with the calling process.
  folders.Made[folder] = ::getpid();
}

void RemoveProcessFolder(const std::string& folder) {
  TProcessFolders& folders = ProcessFolders();
  std::lock_guard<std::mutex> guard(folders.Lock);
  const auto made = folders.Made.find(folder);
  if (made == folders.Made.end() || made->second != ::getpid()) return;
  RemoveFolderTree(folder);
  folders.Made.erase(made);
}

// Must be called while a test is running, as the name is taken from the current test.
fs::path MakeTestFolder(const std::string& tag) {
  fs::path folder = fs::path(testing::TempDir()) /
                    (tag + "-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
  // Leftovers of an earlier run with the same process id would otherwise show up in the new
  // folder.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& folder)
    : FOld(fs::current_path()) {
  fs::current_path(folder);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  // The error code overload keeps the destructor from throwing, for instance when the old folder
  // has gone.
  std::error_code ignored;
  fs::current_path(FOld, ignored);
}

}  // namespace halyard
