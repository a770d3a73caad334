// The machine key file: made once with the owner's mode, kept, and refused when others can read
// it or it is no key file.
#include "platform/MachineSecretKey.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Each test gets its own folder, and TearDown makes the process forget its keys, so that a key
// read in one test cannot answer in the next. The tests set the modes of folder and file first,
// since these decide what TryMachineSecretKey makes or refuses, then check its result, the reason
// text and what is left on disk.
class MachineSecretKeyTest : public ::testing::Test {
 protected:
  void TearDown() override { ForgetMachineSecretKeys(); }
  ScopedFolder FFolder{"machinekey"};
};

// The mask drops the file type bits: a regular file's 0100600 becomes 0600. Because info starts
// zeroed, a failed stat gives 0, which equals none of the modes the tests expect.
mode_t SecretKeyFileMode(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST_F(MachineSecretKeyTest, MakesThePrivateKeyFileOnceAndReadsTheSameKeyAgain) {
  const std::string file = FFolder.File("Halyard.key");
  ::chmod(FFolder.Path().c_str(), 0700);
  TMachineSecretKey first{};
  std::string reason;
  ASSERT_TRUE(TryMachineSecretKey(file, first, reason, TMachineKeyUse::Write)) << reason;
  EXPECT_EQ(SecretKeyFileMode(file), 0600u);
  EXPECT_NE(first, TMachineSecretKey{});
  // Without this the second call could be answered from memory. Asking for Read also means that a
  // lost file would fail here instead of being made anew.
  ForgetMachineSecretKeys();
  TMachineSecretKey second{};
  ASSERT_TRUE(TryMachineSecretKey(file, second, reason, TMachineKeyUse::Read)) << reason;
  EXPECT_EQ(first, second);
}

// The folder's mode picks the key's mode: 0700 gave 0600 above, while group write on the folder,
// 0770, adds read for the group and gives 0640. The group gets no write on the key.
TEST_F(MachineSecretKeyTest, AGroupSharedFolderGetsAGroupReadableKey) {
  ::chmod(FFolder.Path().c_str(), 0770);
  TMachineSecretKey key{};
  std::string reason;
  ASSERT_TRUE(TryMachineSecretKey(FFolder.File("Halyard.key"), key, reason, TMachineKeyUse::Write))
      << reason;
  EXPECT_EQ(SecretKeyFileMode(FFolder.File("Halyard.key")), 0640u);
}

TEST_F(MachineSecretKeyTest, ProcessesThatMakeTheKeyAtOnceEndUpWithOneKey) {
  const std::string file = FFolder.File("Halyard.key");
  std::vector<pid_t> children;
  for (int child = 0; child < 4; ++child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      TMachineSecretKey key{};
      std::string reason;
      // _exit ends the child at once; returning from the test would go on to tear down the
      // fixture, with the folder that the siblings and the parent still use.
      _exit(TryMachineSecretKey(file, key, reason, TMachineKeyUse::Write) ? 0 : 1);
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
  ASSERT_TRUE(TryMachineSecretKey(file, key, reason, TMachineKeyUse::Read)) << reason;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Halyard.key"}) << "no temporary file stays";
}

TEST_F(MachineSecretKeyTest, RefusesKeyFilesOthersCanReadAndFilesThatAreNoKeys) {
  // Each case has one defect: the first two have the accepted length of 32 bytes but a wrong mode,
  // the last two have mode 0600 but are one byte off.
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
    // Even a Write fails: a file that exists but is refused must not count as missing and be made
    // anew.
    EXPECT_FALSE(TryMachineSecretKey(file, key, reason, TMachineKeyUse::Write));
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
  }
  TMachineSecretKey key{};
  std::string reason;
  EXPECT_FALSE(
      TryMachineSecretKey(FFolder.File("missing/Halyard.key"), key, reason, TMachineKeyUse::Write));
  EXPECT_FALSE(reason.empty());

  // A link is refused saying so, not with the system's text for O_NOFOLLOW.
  ForgetMachineSecretKeys();
  const std::string real = FFolder.Write("real.key", std::string(32, 'k'));
  ::chmod(real.c_str(), 0600);
  const std::string link = FFolder.File("Linked.key");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  EXPECT_FALSE(TryMachineSecretKey(link, key, reason, TMachineKeyUse::Read));
  EXPECT_EQ(reason, link + " is a symbolic link");
}

// A spare user and group that no test process runs as.
constexpr uid_t kOtherUser = 12345;
constexpr gid_t kOtherGroup = 12345;

TEST_F(MachineSecretKeyTest, AKeyOfTheSharedFolderMadeByAnotherMemberOfItsGroupIsRead) {
  // Giving files to another user or to a foreign group takes privilege on Linux, so without it
  // this assertion ends the test before any key is read.
  ASSERT_EQ(::chown(FFolder.Path().c_str(), ::geteuid(), kOtherGroup), 0);
  ::chmod(FFolder.Path().c_str(), 02770);
  const std::string file = FFolder.Write("Halyard.key", std::string(32, 'k'));
  TMachineSecretKey written{};
  written.fill('k');
  // Another user's key is read only if its group is the folder's group and its mode gives the
  // group no write and others nothing. Group 12346 fails on ownership although 0640 is fine; 0660
  // and 0644 fail on the mode although the group matches.
  struct Case {
    const char* name;
    gid_t group;
    mode_t mode;
    const char* reason;  // null: read
  } cases[] = {
      {"0640 in the folder's group", kOtherGroup, 0640, nullptr},
      {"0600 in the folder's group", kOtherGroup, 0600, nullptr},
      {"0640 in another group", kOtherGroup + 1, 0640, " belongs to another user"},
      {"0660 in the folder's group", kOtherGroup, 0660, " can be read or changed by others"},
      {"0644 in the folder's group", kOtherGroup, 0644, " can be read or changed by others"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetMachineSecretKeys();
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, c.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    TMachineSecretKey key{};
    std::string reason;
    const bool read = TryMachineSecretKey(file, key, reason, TMachineKeyUse::Read);
    if (!c.reason) {
      EXPECT_TRUE(read) << reason;
      EXPECT_EQ(key, written);
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(reason, file + c.reason);
    }
  }
  // A folder that is not group-writable shares nothing through its group.
  ForgetMachineSecretKeys();
  ::chmod(FFolder.Path().c_str(), 0750);
  // The last case left mode 0644, which would be refused for its mode. With 0640 restored the file
  // is the one the first case read, so only the folder's lost group write explains the refusal.
  ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  TMachineSecretKey key{};
  std::string reason;
  EXPECT_FALSE(TryMachineSecretKey(file, key, reason, TMachineKeyUse::Read));
  EXPECT_EQ(reason, file + " belongs to another user");
}

TEST_F(MachineSecretKeyTest, AMissingKeyIsMadeOnlyForAWriteAndNeverOverEncipheredValues) {
  const std::string file = FFolder.File("Halyard.key");
  TMachineSecretKey key{};
  std::string reason;
  EXPECT_FALSE(TryMachineSecretKey(file, key, reason, TMachineKeyUse::Read));
  EXPECT_EQ(reason, file + " is missing");
  EXPECT_FALSE(std::filesystem::exists(file));

  std::string asked;
  // The probe answers whether values enciphered with this key file exist. On true a missing key is
  // reported as missing even for Write, since a new key could not decipher them.
  SetEncipheredValuesProbe("test", [&](const std::string& keyFile) {
    asked = keyFile;
    return true;
  });
  EXPECT_FALSE(TryMachineSecretKey(file, key, reason, TMachineKeyUse::Write));
  EXPECT_EQ(reason, file + " is missing");
  EXPECT_EQ(asked, file);
  EXPECT_FALSE(std::filesystem::exists(file));

  // Registering under the same name replaces the earlier probe. One that throws gives no answer,
  // and no key is made then either.
  SetEncipheredValuesProbe("test",
                           [](const std::string&) -> bool { throw std::runtime_error("x"); });
  EXPECT_FALSE(TryMachineSecretKey(file, key, reason, TMachineKeyUse::Write));
  EXPECT_FALSE(std::filesystem::exists(file));

  SetEncipheredValuesProbe("test", [](const std::string&) { return false; });
  EXPECT_TRUE(TryMachineSecretKey(file, key, reason, TMachineKeyUse::Write)) << reason;
  EXPECT_TRUE(std::filesystem::exists(file));
  SetEncipheredValuesProbe("test", nullptr);
}

TEST_F(MachineSecretKeyTest, TemporariesOfKilledMakersAreRemovedAndALiveMakersKept) {
  const std::string stale = FFolder.Write("Halyard.key.Ab3xYz", std::string(32, 's'));
  const std::string live = FFolder.Write("Halyard.key.Qr5tUv", std::string(32, 'l'));
  const std::string other = FFolder.Write("Other.key.Ab3xYz", std::string(32, 'o'));
  const int liveFd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(liveFd, 0);
  // A flock lock belongs to the open file description, so it also holds against a second open of
  // the file within this same process. It has to last until the key call returns.
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
  TMachineSecretKey key{};
  std::string reason;
  ASSERT_TRUE(TryMachineSecretKey(FFolder.File("Halyard.key"), key, reason, TMachineKeyUse::Write))
      << reason;
  ::close(liveFd);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
}  // namespace halyard
