// What a test's run leaves in the temporary folder: nothing. The test framework's base directory
// is a folder of its own inside it, handed out with its trailing separator as the program's data
// folder is, and goes with the framework; a framework that is never stopped (a fuzz target's),
// the shared test PKI and the folders made for the process go when the process ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "core/ebFrame.h"
#include "platform/Paths.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/TestPKI.h"

namespace halyard {
namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// What code under test makes from the base directory: names appended to it.
void WriteAsTheProgramDoes(const std::string& base) {
  ASSERT_TRUE(ForceDirectories(base + "CSS_TEMPLATES/cda"));
  ASSERT_TRUE(ForceDirectories(base + "cache/snomed"));
  WriteStringToFile(base + "data_repository.db3", "x");
  WriteStringToFile(base + "PKIKeyring.pfx", "x");
}

class TestFoldersTest : public ::testing::Test {
 protected:
  ScopedFolder FTemporary{"tmpdir"};
  // The temporary folder the run is given; GoogleTest's own variable would come first.
  ScopedEnv FTmpDir{"TMPDIR", FTemporary.Path()};
  ScopedEnv FTestTmpDir{"TEST_TMPDIR", std::nullopt};
};

TEST_F(TestFoldersTest, AFrameworkRunLeavesNothingInTheTemporaryFolder) {
  struct Case {
    const char* Name;
    std::string Given;  // the base directory the test names; empty: the framework's own
  };
  ScopedFolder named("named");  // a test's own folder, named without its separator
  const Case cases[] = {{"the framework's own folder", ""},
                        {"a folder the test names", named.Path()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestServices services;
    services.BaseDirectory = c.Given;
    StartTestFramework(services);
    const std::string base = Framework()->Base_Directory();
    EXPECT_EQ(base.rfind(FTemporary.Path() + "/", 0), 0u) << base;
    EXPECT_NE(base, FTemporary.Path() + "/") << "a folder of its own";
    EXPECT_EQ(base.back(), '/') << base;
    WriteAsTheProgramDoes(base);
    StopTestFramework();
  }
  EXPECT_EQ(Entries(FTemporary.Path()),
            std::vector<std::string>{std::filesystem::path(named.Path()).filename().string()});

  // A folder set while the framework runs is handed out with its separator too.
  StartTestFramework();
  RunningTestFramework().SetBaseDirectory(named.Path());
  EXPECT_EQ(Framework()->Base_Directory(), named.Path() + "/");
  StopTestFramework();
}

// A process that ends without stopping its framework, as a fuzz target does, with the shared PKI
// and a folder made for the process (a fuzz target's scratch folder).
TEST_F(TestFoldersTest, AProcessLeavesNothingInTheTemporaryFolderAtItsEnd) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        StartTestFramework();
        WriteAsTheProgramDoes(Framework()->Base_Directory());
        WriteStringToFile(MakeProcessFolder("scratch") + "input", "x");
        // Made here unless an earlier test of this process made it (before the temporary folder
        // was set); ctest runs each test in a process of its own.
        testnet::TTestPKI::Shared();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
  EXPECT_EQ(Entries(FTemporary.Path()), std::vector<std::string>{});
}

// A child forked from a test (a death test's) that ends through exit leaves the folders of the
// process it came from alone: they are still in use there.
TEST_F(TestFoldersTest, AForkedChildThatEndsLeavesItsParentsFoldersAlone) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string scratch = MakeProcessFolder("scratch");
  StartTestFramework();
  const std::string base = Framework()->Base_Directory();
  EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
  EXPECT_TRUE(std::filesystem::is_directory(scratch));
  EXPECT_TRUE(std::filesystem::is_directory(base));
  StopTestFramework();
  RemoveProcessFolder(scratch);
  EXPECT_EQ(Entries(FTemporary.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace halyard
