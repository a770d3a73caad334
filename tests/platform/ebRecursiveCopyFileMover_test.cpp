// Moving a folder's content file by file.
#include "platform/ebRecursiveCopyFileMover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/Exception.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void MakeTree(const ScopedFolder& folder) {
  fs::create_directories(folder.File("old/sub/deeper"));
  folder.Write("old/a.txt", "A");
  folder.Write("old/sub/b.txt", "B");
  folder.Write("old/sub/deeper/c.txt", "C");
  ::chmod(folder.File("old/sub/b.txt").c_str(), S_IRUSR);  // read-only files move too
}

TEST(RecursiveCopyFileMover, MoveFolderMovesEveryVisibleFileAndRemovesTheSource) {
  ScopedFolder folder("mover");
  MakeTree(folder);
  MoveFolder(folder.File("old"), folder.File("new/data"));
  EXPECT_EQ(Read(folder.File("new/data/a.txt")), "A");
  EXPECT_EQ(Read(folder.File("new/data/sub/b.txt")), "B");
  EXPECT_EQ(Read(folder.File("new/data/sub/deeper/c.txt")), "C");
  EXPECT_FALSE(fs::exists(folder.File("old")));
}

TEST(RecursiveCopyFileMover, HiddenFilesStaySoTheSourceCannotBeRemoved) {
  ScopedFolder folder("mover");
  MakeTree(folder);
  folder.Write("old/.hidden", "H");
  try {
    MoveFolder(folder.File("old"), folder.File("new"));
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Could not remove directory \"" + folder.File("old") + "\"");
  }
  EXPECT_EQ(Read(folder.File("new/a.txt")), "A");
  EXPECT_FALSE(fs::exists(folder.File("new/.hidden")));
  EXPECT_TRUE(fs::exists(folder.File("old/.hidden")));
}

TEST(RecursiveCopyFileMover, MoveFolderDoesNothingWhenTheTargetExistsOrTheSourceDoesNot) {
  ScopedFolder folder("mover");
  MakeTree(folder);
  fs::create_directories(folder.File("new"));
  MoveFolder(folder.File("old"), folder.File("new"));
  EXPECT_TRUE(fs::exists(folder.File("old/a.txt")));
  EXPECT_FALSE(fs::exists(folder.File("new/a.txt")));
  MoveFolder(folder.File("missing"), folder.File("elsewhere"));
  EXPECT_FALSE(fs::exists(folder.File("elsewhere")));
}

TEST(RecursiveCopyFileMover, MoveFolderContentsKeepsTheSourceFolderAndNeverOverwrites) {
  ScopedFolder folder("mover");
  MakeTree(folder);
  fs::create_directories(folder.File("target"));
  MoveFolderContents(folder.File("old"), folder.File("target"));
  EXPECT_TRUE(fs::is_directory(folder.File("old")));
  EXPECT_FALSE(fs::exists(folder.File("old/sub")));
  EXPECT_EQ(Read(folder.File("target/sub/deeper/c.txt")), "C");

  fs::create_directories(folder.File("again"));
  folder.Write("again/a.txt", "new");
  EXPECT_THROW(MoveFolderContents(folder.File("again"), folder.File("target")), EInOutError);
  EXPECT_EQ(Read(folder.File("target/a.txt")), "A");
  EXPECT_TRUE(fs::exists(folder.File("again/a.txt"))) << "nothing is deleted after a failure";
}

TEST(RecursiveCopyFileMover, BadArgumentsRaiseTheirTexts) {
  ScopedFolder folder("mover");
  struct Case {
    std::string source;
    std::string destination;
    std::string message;
  } cases[] = {
      {"  ", "/tmp/x", "Source directory invalid: \"  \""},
      {folder.Path(), "", "Destination directory invalid: \"\""},
      {folder.File("missing"), folder.File("x"),
       "Source directory does not exist: \"" + folder.File("missing") + "\""},
  };
  for (const Case& c : cases) {
    try {
      MoveFolderContents(c.source, c.destination);
      ADD_FAILURE() << c.message;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(RecursiveCopyFileMover, WalkVisitsFoldersBeforeAndAfterTheirContentThenFiles) {
  ScopedFolder folder("walk");
  MakeTree(folder);
  std::vector<std::string> events;
  WalkFolderTree(
      folder.File("old"), "/dest",
      [&](const std::string& name, const std::string&, const std::string& to) {
        events.push_back("file " + to + "/" + name);
      },
      [&](const std::string&, const std::string& to) { events.push_back("after " + to); },
      [&](const std::string&, const std::string& to) { events.push_back("before " + to); });
  EXPECT_EQ(events, (std::vector<std::string>{"before /dest/sub", "before /dest/sub/deeper",
                                              "file /dest/sub/deeper/c.txt",
                                              "after /dest/sub/deeper", "file /dest/sub/b.txt",
                                              "after /dest/sub", "file /dest/a.txt"}));
}

// A folder of the tree that cannot be read stops the walk with the standard library's own
// failure, as its folder iterator raised it.
TEST(RecursiveCopyFileMover, AFolderThatCannotBeReadRaisesTheFileSystemsFailure) {
  ScopedFolder folder("walk");
  folder.Write("file", "not a folder");
  for (const std::string& source : {folder.File("missing"), folder.File("file")}) {
    SCOPED_TRACE(source);
    std::string expected;
    try {
      fs::directory_iterator reference{fs::path(source)};
    } catch (const fs::filesystem_error& error) {
      expected = error.what();
    }
    try {
      WalkFolderTree(source, "/dest", {}, {}, {});
      ADD_FAILURE() << "no failure raised";
    } catch (const fs::filesystem_error& error) {
      EXPECT_EQ(error.what(), expected);
    }
  }
}

}  // namespace
}  // namespace halyard
