// Folders for tests.
#include "support/ScopedFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/Streams.h"

namespace halyard {

namespace fs = std::filesystem;

ScopedFolder::ScopedFolder(const std::string& prefix) {
  std::string pattern = testing::TempDir() + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a test folder from " + pattern + ": " +
                             std::strerror(errno));
  FPath = pattern;
}

ScopedFolder::~ScopedFolder() {
  // A test may have made folders read-only to provoke a failure; removal needs them writable.
  std::error_code ignored;
  fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto entry = fs::recursive_directory_iterator(FPath, ignored);
       entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
    if (entry->is_directory(ignored))
      fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(FPath, ignored);
}

std::string ScopedFolder::Write(const std::string& name, std::string_view bytes) const {
  std::string fileName = File(name);
  WriteStringToFile(fileName, bytes);
  return fileName;
}

fs::path MakeTestFolder(const std::string& tag) {
  fs::path folder = fs::path(testing::TempDir()) /
                    (tag + "-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& folder)
    : FOld(fs::current_path()) {
  fs::current_path(folder);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code ignored;
  fs::current_path(FOld, ignored);
}

}  // namespace halyard
