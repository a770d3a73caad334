// Version ordinals and their names, and the system name from os-release files.
#include "platform/WinVer.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <fstream>

#include "support/ScopedFolder.h"

namespace halyard {
namespace {

TEST(WinVer, ClassifiesReportedVersions) {
  struct Case {
    int platformId, major, minor, productType;
    const char* csd;
    TWindowsVersion expected;
  };
  const Case cases[] = {
      {1, 4, 0, 0, "", wvWin95},
      {1, 4, 10, 0, " B", wvWin98},
      {1, 4, 10, 0, " A", wvWin98SE},
      {1, 4, 10, 0, "", wvWin98},
      {1, 4, 90, 0, "", wvWinME},
      {1, 4, 50, 0, "", wvUnknown},
      {2, 3, 51, 1, "", wvWinNTWorkstation},
      {2, 4, 0, 3, "", wvWinNTServer},
      {2, 4, 0, 2, "", wvWinNTServer},
      {2, 5, 0, 1, "", wvWin2000},
      {2, 5, 0, 2, "", wvWin2000Server},
      {2, 5, 1, 3, "", wvWinXP},
      {2, 5, 2, 1, "", wvWinXP},
      {2, 5, 2, 3, "", wvWin2003Server},
      {2, 6, 0, 1, "", wvWinVista},
      {2, 6, 0, 3, "", wvWin2008Server},
      {2, 6, 1, 1, "", wvWin7},
      {2, 6, 1, 2, "", wvWin2008ServerR2},
      {2, 6, 2, 1, "", wvWin8},
      {2, 6, 2, 3, "", wvWin2012Server},
      {2, 6, 3, 1, "", wvWin81},
      {2, 6, 3, 3, "", wvWin2012ServerR2},
      {2, 6, 4, 1, "", wvWin10TechnicalPreview},
      {2, 6, 4, 3, "", wvUnknown},
      {2, 10, 0, 1, "", wvWin10},
      {2, 10, 0, 3, "", wvWin2016Server},
      {2, 10, 0, 0, "", wvWin2016Server},
      {2, 6, 0, 0, "", wvUnknown},
      {2, 11, 0, 1, "", wvUnknown},
      {3, 10, 0, 1, "", wvUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.platformId << " " << c.major << "." << c.minor << " type " << c.productType);
    EXPECT_EQ(ClassifyWindowsVersion({c.platformId, c.major, c.minor, c.productType, c.csd}),
              c.expected);
  }
}

TEST(WinVer, NamesTheOrdinals) {
  struct Case {
    TWindowsVersion version;
    std::string name;
  };
  const Case cases[] = {
      {wvUnknown, "Unknown"},
      {wvWin98SE, "Windows 98SE"},
      {wvWin2000, "Windows 2000 Professional"},
      {wvWin10TechnicalPreview, "Windows 10 Technical Preview"},
      {wvWin10, "Windows 10"},
      {wvWin2016Server, "Windows 2016 Server "},
      {static_cast<TWindowsVersion>(22), "Unknown"},
      {static_cast<TWindowsVersion>(-1), "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowsVersionName(c.version), c.name);
  }
}

TEST(WinVer, ReadsTheSystemNameFromAnOSReleaseFile) {
  ScopedFolder folder;
  struct Case {
    const char* name;
    std::string content;
    std::string expected;
  };
  const Case cases[] = {
      {"pretty name first",
       "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"name when no pretty name", "ID=debian\nNAME=Debian\n", "Debian"},
      {"single quotes, CRLF and comments", "# PRETTY_NAME=no\r\nPRETTY_NAME='Alpine v3'\r\n",
       "Alpine v3"},
      {"escaped quote", "PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
      {"neither", "ID=debian\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = folder.Path() + "/os-release";
    std::ofstream(file) << c.content;
    EXPECT_EQ(OSReleaseName(file), c.expected);
  }
  EXPECT_EQ(OSReleaseName(folder.Path() + "/missing"), "");
}

TEST(WinVer, RunningSystemIsNamedWithItsArchitecture) {
  EXPECT_EQ(GetWindowsVersion(), wvUnknown);
  EXPECT_TRUE(IsVistaOrLater());
  std::string name = GetWindowsVersionName(false);
  ASSERT_FALSE(name.empty());
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  std::string suffix =
      std::string(names.machine) == "x86_64" ? " x64" : std::string(" ") + names.machine;
  EXPECT_EQ(GetWindowsVersionName(true), name + suffix);
}

}  // namespace
}  // namespace halyard
