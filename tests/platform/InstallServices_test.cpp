#include "platform/InstallServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/RunAsUser.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The installed files of one case: `files` are made beside the list, `list` is its text.
TEST(UninstallListTest, DeletesWhatItNamesAndKeepsWhatStays) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    const char* list;  // nullptr: no list
    std::vector<std::string> deleted;
    std::vector<std::string> kept;
    bool listRemains;
  };
  const Case cases[] = {
      {"all deleted, list gone", {"Halyard", "lib.so"}, {}, "Halyard\nlib.so\n",
       {"Halyard", "lib.so"}, {}, false},
      {"missing files skipped", {"Halyard"}, {}, "gone.txt\r\nHalyard\r\n", {"Halyard"}, {},
       false},
      {"empty list", {}, {}, "", {}, {}, false},
      {"blank lines and stray CRs", {"Halyard"}, {}, "\n\r\nHalyard\r\r\n", {"Halyard"}, {},
       false},
      {"no list", {"Halyard"}, {}, nullptr, {}, {}, false},
      {"a folder is never deleted", {"Halyard"}, {"plugins"}, "plugins\nHalyard\n", {"Halyard"},
       {"plugins"}, true},
      {"a pattern is a name", {"a.txt", "b.txt"}, {}, "*.txt\n", {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFolder folder("uninstall");
    for (const std::string& file : c.files) folder.Write(file, "x");
    for (const std::string& sub : c.folders) fs::create_directory(folder.File(sub));
    const std::string list = folder.File(kUninstallListName);
    if (c.list) folder.Write(kUninstallListName, c.list);

    const TUninstallOutcome outcome = ProcessUninstallList(list);

    EXPECT_EQ(outcome.ListFound, c.list != nullptr);
    EXPECT_EQ(outcome.Deleted, c.deleted);
    EXPECT_EQ(outcome.Kept, c.kept);
    EXPECT_EQ(fs::exists(list), c.listRemains);
    for (const std::string& name : c.deleted) EXPECT_FALSE(fs::exists(folder.File(name))) << name;
    for (const std::string& name : c.kept) EXPECT_TRUE(fs::exists(folder.File(name))) << name;
    if (c.listRemains) {
      std::string expected;
      for (const std::string& name : c.kept) expected += name + "\n";
      EXPECT_EQ(ReadText(list), expected);
    }
    if (c.list == nullptr || std::string(c.name) == "a pattern is a name") {
      for (const std::string& file : c.files) EXPECT_TRUE(fs::exists(folder.File(file))) << file;
    }
  }
}

TEST(UninstallListTest, RemovesALinkButNotWhatItPointsTo) {
  ScopedFolder folder("uninstall-link");
  const std::string target = folder.Write("user-data.txt", "keep me");
  fs::create_symlink(target, folder.File("link"));
  folder.Write(kUninstallListName, "link\n");

  EXPECT_EQ(ProcessUninstallList(folder.File(kUninstallListName)).Deleted,
            std::vector<std::string>{"link"});
  EXPECT_FALSE(fs::is_symlink(folder.File("link")));
  EXPECT_EQ(ReadText(target), "keep me");
}

// A file in a folder the user may not write to stays, and only its name stays in the list.
TEST(UninstallListTest, KeepsOnlyTheFileThatCouldNotBeDeleted) {
  ScopedFolder folder("uninstall-locked");
  fs::create_directory(folder.File("locked"));
  folder.Write("locked/held.dll", "x");
  folder.Write("free.dll", "x");
  const std::string list = folder.Write(kUninstallListName, "locked/held.dll\nfree.dll\n");
  auto check = [&] {
    const TUninstallOutcome outcome = ProcessUninstallList(list);
    const std::vector<std::string> kept{"locked/held.dll"}, deleted{"free.dll"};
    if (outcome.Kept != kept || outcome.Deleted != deleted) throw std::runtime_error("outcome");
  };
  ::chmod(folder.File("locked").c_str(), 0555);
  if (::geteuid() == 0) {
    // Root deletes anywhere: the clean-up runs as an ordinary user who owns the install folder.
    ASSERT_TRUE(CanRunAsOtherUsers());
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(folder.Path().c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(list.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(folder.File("free.dll").c_str(), nobody, nobody), 0);
    ScopedFolder runtime("uninstall-runtime");
    EXPECT_TRUE(ChildSucceeded(RunAsUser(nobody, nobody, runtime.Path(), check)));
  } else {
    EXPECT_NO_THROW(check());
  }
  ::chmod(folder.File("locked").c_str(), 0755);
  EXPECT_TRUE(fs::exists(folder.File("locked/held.dll")));
  EXPECT_FALSE(fs::exists(folder.File("free.dll")));
  EXPECT_EQ(ReadText(list), "locked/held.dll\n");
}

}  // namespace
}  // namespace halyard
