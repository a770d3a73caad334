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

// A new empty folder "<prefix>-XXXXXX" under the test temp folder, returned with its trailing
// separator, removed with all it holds when this process ends (only by the process that made it,
// never by a child forked from it) unless RemoveProcessFolder removed it before: the base folder
// of a framework or fuzz target that no scope owns.
std::string MakeProcessFolder(const std::string& prefix);
// Removes a folder MakeProcessFolder made, when this process made it; anything else is left.
void RemoveProcessFolder(const std::string& folder);
// Has the folder removed with all it holds when this process ends (by this process only), as
// MakeProcessFolder's are: for a folder of an object that lives until then.
void RemoveAtProcessEnd(const std::string& folder);
// Removes `folder` with all it holds, even parts a test left without write permission.
void RemoveFolderTree(const std::string& folder);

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
