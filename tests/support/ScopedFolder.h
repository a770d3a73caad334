// Folders for tests: a fresh private folder removed at the end of its scope, a folder named after
// the running test, and the current directory changed for one scope.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace halyard {

// A new empty folder under the test temp folder, named "<prefix>-XXXXXX", removed with all it
// holds at the end of the scope (even where a test left parts of it without write permission).
class ScopedFolder {
 public:
  explicit ScopedFolder(const std::string& prefix = "halyard");
  ~ScopedFolder();
  ScopedFolder(const ScopedFolder&) = delete;
  ScopedFolder& operator=(const ScopedFolder&) = delete;

  const std::string& Path() const { return FPath; }
  // The path of `name` inside the folder.
  std::string File(const std::string& name) const { return FPath + "/" + name; }
  // Writes `bytes` to the file `name` in the folder and returns the file's path.
  std::string Write(const std::string& name, std::string_view bytes) const;

 private:
  std::string FPath;
};

// An empty folder "<tag>-<process id>-<test name>" under the test temp folder, so that runs of
// the same test in parallel processes keep apart; the caller removes it.
std::filesystem::path MakeTestFolder(const std::string& tag);

// Changes the current directory for the scope.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& folder);
  ~ScopedCurrentDirectory();
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path FOld;
};

}  // namespace halyard
