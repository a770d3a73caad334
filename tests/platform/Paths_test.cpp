// The user's folders from the environment, the private runtime folder, the executable's path and
// the folder helpers.
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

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
  std::string folder = RuntimeDir();
  EXPECT_EQ(folder, "/tmp/halyard-runtime-" + std::to_string(getuid()));
  struct stat info;
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());
}

TEST(Paths, ExecutablePathNamesThisTestProgram) {
  EXPECT_EQ(ExecutableName(), "platform_tests");
  EXPECT_EQ(ExecutablePath().front(), '/');
  EXPECT_TRUE(FileExists(ExecutablePath()));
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
