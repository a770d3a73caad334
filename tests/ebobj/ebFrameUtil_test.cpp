// Framework helpers over a running client framework: display formats, defaults of global
// settings, the target switch and developer mode.
#include "ebobj/RegisterEbobj.h"
#include "ebobj/ebFrameUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ebobj/ebClientFramework.h"
#include "platform/KeyStore.h"
#include "store/RegisterStore.h"
#include "store/ebIniStore.h"
#include "support/ScopedFolder.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

// Starts a framework whose target directory and key store files sit inside one folder made for the
// test; TearDown deletes that folder, so settings written by a test end with it.
class RunningFramework : public ::testing::Test {
 protected:
  // The key store files and the -target parameter are set before the framework starts, so whatever
  // it reads from them while starting comes from the test folder.
  void SetUp() override {
    FFolder = MakeTestFolder("frameutil");
    SetKeyStoreFiles((FFolder / "user-registry").string(), (FFolder / "machine-registry").string());
    SetCmdLineParams(std::vector<std::string>{"-target=" + (FFolder / "data").string() + "/"});
    RegisterStore();
    RegisterBootstrapLog();
    RegisterEbobj();
    StartFramework();
  }
  // The framework is stopped and finalized before the folder goes, so nothing still running can
  // write into a deleted directory.
  void TearDown() override {
    StopFramework();
    FinalizeFramework();
    UnregisterStore();
    SetKeyStoreFiles("", "");
    std::filesystem::remove_all(FFolder);
  }
  TRef<IebStorage> Global() { return Framework()->GlobalStorage(); }

  std::filesystem::path FFolder;
};

// Each row stores a format, reads it back through the helper and checks whether the stored key
// survived. A date format with a time part, "dd/mm/yyyy hh:nn", is dropped and read as
// "dd/mm/yyyy"; "hh:mm" is dropped as a time format and read as "hh:nn".
TEST_F(RunningFramework, FormatsOfTheWrongKindAreDeleted) {
  struct Case {
    const char* key;
    const char* stored;
    const char* (*read)();
    const char* expected;
    bool kept;
  };
  // The table needs a plain const char*, so the string is kept in a static; a pointer into a local
  // would dangle on return. The pointer holds until the next call of the same lambda.
  auto date = [] {
    static std::string v;
    v = HTMLDateFormat();
    return v.c_str();
  };
  auto time = [] {
    static std::string v;
    v = HTMLTimeFormat();
    return v.c_str();
  };
  Case cases[] = {
      {"DateFormat", "dd/mm/yyyy hh:nn", date, "dd/mm/yyyy", false},
      {"DateFormat", "d-m-yy", date, "d-m-yy", true},
      {"TimeFormat", "hh:mm", time, "hh:nn", false},
      {"TimeFormat", "hh:nn", time, "hh:nn", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    Global()->WriteString("HTML", c.key, c.stored);
    EXPECT_STREQ(c.read(), c.expected);
    EXPECT_EQ(Global()->ValueExists("HTML", c.key), c.kept);
  }
}

TEST_F(RunningFramework, ShortMonthFormats) {
  EXPECT_EQ(ShortMonthDateFormat("dd/mm/yyyy"), "dd/mmm/yyyy");
  // Upper-case MM is not matched, so this format comes back unchanged.
  EXPECT_EQ(ShortMonthDateFormat("d/MM/yyyy"), "d/MM/yyyy");
  EXPECT_EQ(HTMLDateFormatWithShortMonthName(), "dd-mmm-yyyy");
  EXPECT_FALSE(Global()->ValueExists("HTML", "DateFormatWithShortMonthName"))
      << "defaults are not stored";
  EXPECT_EQ(HTMLDateFormatWithTime(), "dd/mm/yyyy hh:nn");
  EXPECT_EQ(HTMLDateTimeFormat(), "dd-mmm-yyyy hh:nn");
}

TEST_F(RunningFramework, DateSeparatorDefaultIsStored) {
  EXPECT_EQ(HTMLDateSeparator(), '/');
  EXPECT_EQ(Global()->ReadString("HTML", "DateSeparator", ""), "/");
  // Two characters are stored to show that the first one alone is used.
  Global()->WriteString("HTML", "DateSeparator", "-.");
  EXPECT_EQ(HTMLDateSeparator(), '-');
}

TEST_F(RunningFramework, EnsureGlobalSettingWritesOnlyMissingKeys) {
  EnsureGlobalSetting("THREADING", "Mode", "pool");
  EnsureGlobalIntegerSetting("THREADING", "Max", 8);
  EXPECT_EQ(Global()->ReadString("THREADING", "Mode", ""), "pool");
  EXPECT_EQ(Global()->ReadInteger("THREADING", "Max", 0), 8);
  // 3 differs from the default 8, so an overwrite by the next call would show.
  Global()->WriteInteger("THREADING", "Max", 3);
  EnsureGlobalIntegerSetting("THREADING", "Max", 8);
  EXPECT_EQ(Global()->ReadInteger("THREADING", "Max", 0), 3);
}

// The literals are escaped: the first row passes two backslashes at each separator and gets one
// back. The network row passes four in front of the server name and keeps two, while the pair
// before the share becomes one. The third row gives the value as a separate parameter.
TEST_F(RunningFramework, TargetSwitchCollapsesBackslashesButKeepsANetworkPrefix) {
  struct Case {
    std::vector<std::string> params;
    bool found;
    const char* expected;
  } cases[] = {
      {{"-target=C:\\\\data\\\\halyard"}, true, "C:\\data\\halyard"},
      {{"/target=/srv/halyard"}, true, "/srv/halyard"},
      {{"-target", "/srv/other"}, true, "/srv/other"},
      {{"-target=\\\\\\\\server\\\\share"}, true, "\\\\server\\share"},
      {{"-other=x"}, false, ""},
  };
  for (const Case& c : cases) {
    SetCmdLineParams(c.params);
    std::string value;
    EXPECT_EQ(GetTargetSwitch(value), c.found) << c.params[0];
    EXPECT_EQ(value, c.expected) << c.params[0];
  }
}

// The user's own value is compared with the machine-wide one. Storing a machine-wide value
// replaces the default, so the old user value stops matching; the last pair differs only in letter
// case and still matches.
TEST_F(RunningFramework, DeveloperModeComparesWithTheMachineWideUnlockValue) {
  EXPECT_FALSE(IsDeveloperMode());
  TKeyStore(krCurrentUser).WriteString("Software\\Quandrel", "developermode", "WQZ");
  EXPECT_TRUE(IsDeveloperMode()) << "the historic value is the default";
  TKeyStore(krLocalMachine).WriteString("SOFTWARE\\Quandrel", "developermodekey", "site-secret");
  EXPECT_FALSE(IsDeveloperMode());
  TKeyStore(krCurrentUser).WriteString("Software\\Quandrel", "developermode", "Site-Secret");
  EXPECT_TRUE(IsDeveloperMode());
}

}  // namespace
}  // namespace halyard
