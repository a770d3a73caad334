// Removable-drive test through a device tree made by the test, and the machine's names.
#include "platform/ebSystemInfo.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/WinComputerName.h"
#include "platform/WinSecurityUtils.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A device tree like the kernel's: dev/block/<major>:<minor> links to a device folder whose
// "removable" file says whether the medium is removable.
class RemovableDriveTest : public testing::Test {
 protected:
  void SetUp() override {
    FProbe = FFolder.Path() + "/probe";
    fs::create_directory(FProbe);
    struct stat info;
    ASSERT_EQ(stat(FProbe.c_str(), &info), 0);
    FDeviceId = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    FSys = FFolder.Path() + "/sys";
    fs::create_directories(FSys + "/dev/block");
  }

  // Points the probe's device at `deviceFolder` (relative to the fake tree).
  void LinkDevice(const std::string& deviceFolder) {
    fs::create_directories(FSys + "/" + deviceFolder);
    fs::create_directory_symlink("../../" + deviceFolder, FSys + "/dev/block/" + FDeviceId);
  }
  void WriteFile(const std::string& file, const std::string& text) {
    std::ofstream(FSys + "/" + file) << text;
  }

  ScopedFolder FFolder;
  std::string FProbe;
  std::string FSys;
  std::string FDeviceId;
};

TEST_F(RemovableDriveTest, ReadsTheFlagOfTheWholeDisk) {
  LinkDevice("devices/usb1/block/sdb");
  WriteFile("devices/usb1/block/sdb/removable", "1\n");
  EXPECT_TRUE(IsOnRemovableDrive(FProbe, FSys));
  // A folder not made yet lies on the drive of its nearest existing parent.
  EXPECT_TRUE(IsOnRemovableDrive(FProbe + "/not/made/yet", FSys));

  WriteFile("devices/usb1/block/sdb/removable", "0\n");
  EXPECT_FALSE(IsOnRemovableDrive(FProbe, FSys));
}

TEST_F(RemovableDriveTest, APartitionTakesTheFlagOfItsDisk) {
  LinkDevice("devices/usb1/block/sdb/sdb1");
  WriteFile("devices/usb1/block/sdb/sdb1/partition", "1\n");
  WriteFile("devices/usb1/block/sdb/removable", "1\n");
  EXPECT_TRUE(IsOnRemovableDrive(FProbe, FSys));
}

TEST_F(RemovableDriveTest, UnknownDevicesAreNotRemovable) {
  EXPECT_FALSE(IsOnRemovableDrive(FProbe, FSys));  // no entry for the device
  LinkDevice("devices/virtual/block/loop0");       // an entry without a flag
  EXPECT_FALSE(IsOnRemovableDrive(FProbe, FSys));
  EXPECT_FALSE(IsOnRemovableDrive("", FSys));
}

TEST(SystemNames, ComputerNameIsTheHostName) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(GetWindowsComputerName(), host);
  EXPECT_EQ(GetLocalComputerName(), host);
}

TEST(SystemNames, UserNameIsTheAccountOfTheProcess) {
  std::string name = GetWindowsUserName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(GetCurrentUserName(), name);
  EXPECT_EQ(GetLoggedOnUserName(), name);
  // The name is the account of the process's effective user.
  struct passwd* account = getpwnam(name.c_str());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->pw_uid, geteuid());
}

}  // namespace
}  // namespace halyard
