// The user's folders from the environment, the private runtime folder, the executable's path and
// the folder helpers.
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/SecondProgramName.h"

namespace halyard {
namespace {

TEST(Paths, XdgFoldersFollowTheEnvironmentElseTheHomeFolder) {
  ScopedEnv home("HOME", "/home/tester/");
  struct Case {
    const char* variable;
    std::function<std::string()> folder;
    std::string fallback;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", ConfigHome, "/home/tester/.config"},
      {"XDG_DATA_HOME", DataHome, "/home/tester/.local/share"},
      {"XDG_CACHE_HOME", CacheHome, "/home/tester/.cache"},
  };
  EXPECT_EQ(HomeDir(), "/home/tester");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    {
      ScopedEnv set(c.variable, "/custom/place/");
      EXPECT_EQ(c.folder(), "/custom/place");
    }
    {
      ScopedEnv unset(c.variable, std::nullopt);
      EXPECT_EQ(c.folder(), c.fallback);
    }
    {
      ScopedEnv relative(c.variable, "relative/place");  // not absolute: ignored
      EXPECT_EQ(c.folder(), c.fallback);
    }
  }
}

TEST(Paths, RuntimeDirIsTheEnvironmentsOrAPrivateFolderOfTheUser) {
  {
    ScopedEnv set("XDG_RUNTIME_DIR", "/run/user/1234");
    EXPECT_EQ(RuntimeDir(), "/run/user/1234");
  }
  ScopedEnv unset("XDG_RUNTIME_DIR", std::nullopt);
  const std::string expected = "/tmp/halyard-runtime-" + std::to_string(getuid());
  struct stat info;
  const bool there = lstat(expected.c_str(), &info) == 0;
  std::string folder = RuntimeDir();
  EXPECT_EQ(folder, expected);
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());
  // A folder this test made goes again (while nothing else has put anything in it).
  if (!there) ::rmdir(folder.c_str());
}

TEST(Paths, ExecutablePathNamesThisTestProgram) {
  EXPECT_EQ(ExecutableName(), "platform_tests");
  EXPECT_EQ(ExecutablePath().front(), '/');
  EXPECT_TRUE(FileExists(ExecutablePath()));
}

// The child of the test below: changes its own program file as the environment says, then
// writes the path and name it is told.
constexpr const char* kChildChangeVariable = "HALYARD_PATHS_CHILD_CHANGE";
constexpr const char* kChildOutputVariable = "HALYARD_PATHS_CHILD_OUTPUT";

TEST(Paths, ChildNamesItsProgramAfterItsFileChanged) {
  const char* change = std::getenv(kChildChangeVariable);
  const char* output = std::getenv(kChildOutputVariable);
  if (!change || !output) GTEST_SKIP() << "runs as the child of TheProgramKeepsItsNameForTheRun";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string_view kind = change;
  if (kind == "replaced") {
    ReplaceOwnProgramFile();
  } else if (kind == "removed") {
    ASSERT_EQ(::unlink(self.c_str()), 0);
  } else {
    ASSERT_EQ(::rename(self.c_str(), (self + "-moved").c_str()), 0);
  }
  std::ofstream file(output, std::ios::binary);
  file << ExecutablePath() << "\n" << ExecutableName() << "\n";
}

// Every file named after the program (its caches, its stores) must stay the one it read while
// the program's file is replaced, removed or moved under the running program.
TEST(Paths, TheProgramKeepsItsNameForTheRun) {
  for (const char* change : {"replaced", "removed", "moved"}) {
    SCOPED_TRACE(change);
    ScopedFolder folder("halyard-program-name");
    const std::string program = folder.File("platform_tests");
    const auto child = StartUnderSecondName(
        program, "Paths.ChildNamesItsProgramAfterItsFileChanged",
        {std::string(kChildChangeVariable) + "=" + change,
         std::string(kChildOutputVariable) + "=" + folder.File("named")});
    ASSERT_EQ(child->Wait(60000), TWaitOutcome::Ended);
    ASSERT_EQ(child->ExitCode(), 0) << child->Output();
    std::ifstream named(folder.File("named"));
    std::string path;
    std::string name;
    std::getline(named, path);
    std::getline(named, name);
    EXPECT_EQ(path, program);
    EXPECT_EQ(name, "platform_tests");
  }
}

TEST(Paths, TrailingDelimiters) {
  struct Case {
    std::string path, included, excluded;
  };
  const Case cases[] = {
      {"", "/", ""},
      {"/", "/", ""},
      {"/usr/lib", "/usr/lib/", "/usr/lib"},
      {"/usr/lib/", "/usr/lib/", "/usr/lib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IncludeTrailingPathDelimiter(c.path), c.included);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(c.path), c.excluded);
  }
}

TEST(Paths, ForceDirectoriesAndExistenceChecks) {
  ScopedFolder temp("paths");
  std::string file = temp.Path() + "/plain";
  std::FILE* created = std::fopen(file.c_str(), "w");
  ASSERT_NE(created, nullptr);
  std::fclose(created);
  struct Case {
    std::string path;
    bool made;
  };
  const Case cases[] = {
      {temp.Path() + "/a/b/c", true},
      {temp.Path() + "/a/b/c/", true},  // exists already
      {temp.Path() + "/x/", true},
      {file + "/below", false},  // a file is in the way
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ForceDirectories(c.path), c.made);
    EXPECT_EQ(DirectoryExists(c.path), c.made);
  }
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(FileExists(temp.Path()));
  EXPECT_FALSE(FileExists(temp.Path() + "/none"));
}

}  // namespace
}  // namespace halyard
