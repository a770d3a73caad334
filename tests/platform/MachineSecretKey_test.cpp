// The machine key file: made once with the owner's mode, kept, and refused when others can read
// it or it is no key file.
#include "platform/MachineSecretKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/ScopedFolder.h"

namespace halyard {
namespace {

class MachineSecretKeyTest : public ::testing::Test {
 protected:
  void TearDown() override { ForgetMachineSecretKeys(); }
  ScopedFolder FFolder{"machinekey"};
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST_F(MachineSecretKeyTest, MakesThePrivateKeyFileOnceAndReadsTheSameKeyAgain) {
  const std::string file = FFolder.File("Halyard.key");
  ::chmod(FFolder.Path().c_str(), 0700);
  TMachineSecretKey first{};
  std::string reason;
  ASSERT_TRUE(TryMachineSecretKey(file, first, reason)) << reason;
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_NE(first, TMachineSecretKey{});
  ForgetMachineSecretKeys();
  TMachineSecretKey second{};
  ASSERT_TRUE(TryMachineSecretKey(file, second, reason)) << reason;
  EXPECT_EQ(first, second);
}

TEST_F(MachineSecretKeyTest, AGroupSharedFolderGetsAGroupReadableKey) {
  ::chmod(FFolder.Path().c_str(), 0770);
  TMachineSecretKey key{};
  std::string reason;
  ASSERT_TRUE(TryMachineSecretKey(FFolder.File("Halyard.key"), key, reason)) << reason;
  EXPECT_EQ(ModeOf(FFolder.File("Halyard.key")), 0640u);
}

TEST_F(MachineSecretKeyTest, ProcessesThatMakeTheKeyAtOnceEndUpWithOneKey) {
  const std::string file = FFolder.File("Halyard.key");
  std::vector<pid_t> children;
  for (int child = 0; child < 4; ++child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      TMachineSecretKey key{};
      std::string reason;
      _exit(TryMachineSecretKey(file, key, reason) ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TMachineSecretKey key{};
  std::string reason;
  ASSERT_TRUE(TryMachineSecretKey(file, key, reason)) << reason;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Halyard.key"}) << "no temporary file stays";
}

TEST_F(MachineSecretKeyTest, RefusesKeyFilesOthersCanReadAndFilesThatAreNoKeys) {
  struct Case {
    const char* name;
    std::string content;
    mode_t mode;
    const char* reasonPart;
  } cases[] = {
      {"readable by others", std::string(32, 'k'), 0644, "can be read or changed by others"},
      {"writable by the group", std::string(32, 'k'), 0620, "can be read or changed by others"},
      {"too short", std::string(31, 'k'), 0600, "is not a key file"},
      {"too long", std::string(33, 'k'), 0600, "is not a key file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetMachineSecretKeys();
    const std::string file = FFolder.Write(std::string(c.name) + ".key", c.content);
    ::chmod(file.c_str(), c.mode);
    TMachineSecretKey key{};
    std::string reason;
    EXPECT_FALSE(TryMachineSecretKey(file, key, reason));
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
  }
  TMachineSecretKey key{};
  std::string reason;
  EXPECT_FALSE(TryMachineSecretKey(FFolder.File("missing/Halyard.key"), key, reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace halyard
