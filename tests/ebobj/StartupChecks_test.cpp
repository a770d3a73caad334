// Start-up checks: the "target" switch made absolute or refused, and a log folder that cannot be
// used refused with the system's reason.
#include "ebobj/StartupChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/ebException.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

TEST(StartupChecks, ARelativeTargetIsMadeAbsoluteWhereverTheSwitchStands) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no switch", {"-loglevel=4"}, {"-loglevel=4"}},
      {"relative, in one parameter", {"-target=site/Halyard"}, {"-target=/work/dir/site/Halyard"}},
      {"relative, with a colon", {"/TARGET=:site/Halyard"}, {"/TARGET=:/work/dir/site/Halyard"}},
      {"relative, in the next parameter",
       {"-x", "-target", "../Halyard"},
       {"-x", "-target", "/work/dir/../Halyard"}},
      {"absolute stays", {"-target=/srv/site/Halyard"}, {"-target=/srv/site/Halyard"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckedTargetParams(c.params, "/work/dir"), c.expected);
  }
}

TEST(StartupChecks, ATargetWithoutAFileNameIsRefused) {
  struct Case {
    std::vector<std::string> params;
    std::string value;
  };
  const Case cases[] = {
      {{"-target=/srv/site/"}, "/srv/site/"},
      {{"-target", "site/"}, "site/"},
      {{"-target="}, ""},
      {{"-target"}, ""},
      {{"-target", "-loglevel=4"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ExpectRaises<EQDException>(
        [&] { CheckedTargetParams(c.params, "/work/dir"); },
        "The switch \"target\" must name the settings file in the data folder, not \"" + c.value +
            "\"");
  }
}

TEST(StartupChecks, TheProgramsOwnTargetIsRewrittenAgainstTheWorkingFolder) {
  SetCmdLineParams(std::vector<std::string>{"-target", "data/Halyard"});
  CheckTargetSwitch();
  std::string target;
  ASSERT_TRUE(GetTargetSwitch(target));
  EXPECT_EQ(target, (fs::current_path() / "data/Halyard").string());
  SetCmdLineParams(std::vector<std::string>{});
}

TEST(StartupChecks, TheLogFolderIsMadeOrRefusedWithTheSystemsReason) {
  fs::path root = MakeTestFolder("startupchecks");
  const std::string made = (root / "LOG").string();
  EnsureLogFolder(made);
  EXPECT_TRUE(fs::is_directory(made));
  EnsureLogFolder(made);  // already there

  const std::string file = (root / "file" / "LOG").string();
  fs::create_directories(root / "file");
  std::ofstream(file) << "not a folder";
  ExpectRaises<EQDException>([&] { EnsureLogFolder(file); },
                             "The log folder \"" + file + "\" cannot be used: Not a directory");
  const std::string orphan = (root / "missing" / "LOG").string();
  ExpectRaises<EQDException>(
      [&] { EnsureLogFolder(orphan); },
      "The log folder \"" + orphan + "\" cannot be used: No such file or directory");
  // Inside a group-shared base folder the log folder is the group's too.
  const fs::path shared = root / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, static_cast<fs::perms>(02770));
  EnsureLogFolder((shared / "LOG").string());
  EXPECT_EQ(static_cast<unsigned>(fs::status(shared / "LOG").permissions()) & 07777, 02770u);
  fs::remove_all(root);
}

}  // namespace
}  // namespace halyard
