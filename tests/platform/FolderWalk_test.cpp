// The folder walk against the standard library's iterators it stands in for: the same entries
// with the same kinds, links listed and not followed, and the same failures.
#include "platform/FolderWalk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "support/ScopedFolder.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Each entry as its path, its own kind and the kind it leads to.
using TListing = std::map<std::string, std::string>;

std::string Kinds(const fs::directory_entry& entry) {
  std::error_code ignored;
  return std::to_string(static_cast<int>(entry.symlink_status(ignored).type())) + "/" +
         std::to_string(static_cast<int>(entry.status(ignored).type()));
}

template <typename Entries>
TListing Listed(const Entries& entries) {
  TListing listed;
  for (const fs::directory_entry& entry : entries) listed[entry.path().string()] = Kinds(entry);
  return listed;
}

// Files, folders, hidden names, a link to each kind, a broken link and a link round to the top.
void MakeTree(const ScopedFolder& folder) {
  fs::create_directories(folder.File("top/sub/deeper"));
  fs::create_directories(folder.File("top/.hidden"));
  folder.Write("top/a.txt", "A");
  folder.Write("top/.dot", "D");
  folder.Write("top/sub/b.txt", "B");
  folder.Write("top/sub/deeper/c.txt", "C");
  fs::create_symlink(folder.File("top/a.txt"), folder.File("top/to-file"));
  fs::create_directory_symlink(folder.File("top/sub"), folder.File("top/to-folder"));
  fs::create_symlink(folder.File("top/nothing"), folder.File("top/broken"));
  fs::create_directory_symlink(folder.File("top"), folder.File("top/sub/round"));
}

TEST(FolderWalk, ListsWhatTheStandardIteratorsList) {
  ScopedFolder folder("walk");
  MakeTree(folder);
  for (const std::string& top :
       {folder.File("top"), folder.File("top/sub"), folder.File("top/.hidden")}) {
    SCOPED_TRACE(top);
    std::error_code error;
    EXPECT_EQ(Listed(FolderEntries(top)), Listed(fs::directory_iterator(top)));
    EXPECT_EQ(Listed(FolderEntries(top, error)), Listed(fs::directory_iterator(top)));
    EXPECT_FALSE(error);
    EXPECT_EQ(Listed(FolderTreeEntries(top, error)), Listed(fs::recursive_directory_iterator(top)));
    EXPECT_FALSE(error);
  }
}

TEST(FolderWalk, AFolderTheWalkCannotReadFailsAsTheStandardIteratorFails) {
  ScopedFolder folder("walk");
  folder.Write("file", "not a folder");
  for (const std::string& path : {folder.File("missing"), folder.File("file"), std::string()}) {
    SCOPED_TRACE(path);
    std::string expected;
    std::error_code expectedCode;
    try {
      fs::directory_iterator reference{fs::path(path)};
    } catch (const fs::filesystem_error& error) {
      expected = error.what();
      expectedCode = error.code();
    }
    ASSERT_FALSE(expected.empty());
    try {
      FolderEntries(path);
      ADD_FAILURE() << "no failure raised";
    } catch (const fs::filesystem_error& error) {
      EXPECT_EQ(error.what(), expected);
      EXPECT_EQ(error.code(), expectedCode);
    }
    std::error_code error = std::make_error_code(std::errc::interrupted);  // cleared when read
    EXPECT_TRUE(FolderEntries(path, error).empty());
    EXPECT_EQ(error, expectedCode);
    error.clear();
    EXPECT_TRUE(FolderTreeEntries(path, error).empty());
    EXPECT_EQ(error, expectedCode);
  }
}

TEST(FolderWalk, TheReaderGivesEachNameWithItsKindAndStatus) {
  ScopedFolder folder("walk");
  MakeTree(folder);
  TFolderReader reader(folder.File("top"));
  std::map<std::string, bool> folders;  // name → whether it leads to a folder
  while (reader.Next()) {
    struct stat info {};
    const bool leads = reader.Status(info, true) && S_ISDIR(info.st_mode);
    EXPECT_EQ(leads, fs::is_directory(folder.File("top/") + reader.Name())) << reader.Name();
    folders[reader.Name()] = leads;
    if (reader.Kind() != DT_UNKNOWN) {
      EXPECT_EQ(reader.Kind() == DT_LNK, fs::is_symlink(folder.File("top/") + reader.Name()));
    }
  }
  EXPECT_EQ(folders, (std::map<std::string, bool>{{".dot", false},
                                                  {".hidden", true},
                                                  {"a.txt", false},
                                                  {"broken", false},
                                                  {"sub", true},
                                                  {"to-file", false},
                                                  {"to-folder", true}}));
  EXPECT_FALSE(reader.Next());
}

}  // namespace
}  // namespace halyard
