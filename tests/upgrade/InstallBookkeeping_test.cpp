// Files installed beside the program: the install folder and list, whole replacements that keep
// the old content's name, unchanged content left alone, leftovers, resources and the start-up
// installers.
#include "upgrade/InstallBookkeeping.h"

#include <sys/stat.h>

#include "core/DateUtils.h"
#include "core/IoFaultInjection.h"
#include "core/Streams.h"
#include "core/ebCreationLock.h"
#include "core/ebHaltHandler.h"
#include "platform/Paths.h"
#include "support/IoFaultLoop.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/TestServerProcess.h"
#include "upgrade/ReleasePackages.h"

namespace halyard {
namespace {

// A file put in place by a rename gets another inode even when its bytes are the same, so
// comparing inodes before and after shows whether a file was rewritten. Should stat fail, info
// stays zeroed and the result is 0.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

// Sorted because a directory iterator gives names in no fixed order. Folders and names starting
// with a dot are listed too, so a comparison also finds stray temporary files.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The installers are registered outside the fixture and would outlive a test. One of them holds a
// reference to a local of its test, so they are cleared after each.
class InstallBookkeepingTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearResourceInstallers(); }

  ScopedFolder FFolder{"install"};
  // Built from FFolder, so it must stay declared after it: members are initialised in order of
  // declaration.
  std::string FList = FFolder.File(".uninstall");
};

TEST_F(InstallBookkeepingTest, InstallFolderAndListFollowTheCommandLine) {
  const std::string own = IncludeTrailingPathDelimiter(FolderOfFile(ExecutablePath()));
  struct Case {
    std::vector<std::string> Params;
    std::string Folder;
  };
  // install= names the program file, so its last part is dropped: /opt/quandrel/Halyard gives
  // /opt/quandrel/. -install_path= names the folder itself, with or without the closing slash, and
  // yields to install= when both are given. With neither, the folder of the running executable is
  // used.
  const Case cases[] = {
      {{"install=/opt/quandrel/Halyard", "-install_path=/srv/other"}, "/opt/quandrel/"},
      {{"-install_path=/srv/halyard"}, "/srv/halyard/"},
      {{"-install_path=/srv/halyard/"}, "/srv/halyard/"},
      {{}, own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Folder);
    EXPECT_EQ(GetInstallFolder(c.Params), c.Folder);
    EXPECT_EQ(GetUninstallListFileName(c.Params), c.Folder + ".uninstall");
  }
}

TEST_F(InstallBookkeepingTest, StampIsFourteenDigitsWithTheFullYear) {
  std::string stamp = ReplacementStamp();
  ASSERT_EQ(stamp.size(), 14u);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
  // A four-digit year in front makes names that differ only in their stamp sort by age.
  EXPECT_EQ(stamp.substr(0, 4), FormatDateTime("yyyy", Now()));
}

TEST_F(InstallBookkeepingTest, ReplacementKeepsTheModeAndRecordsTheFile) {
  // The mode set next, 0750, differs from the 0755 a new file gets, so a kept mode can be told
  // from the default one.
  const std::string target = FFolder.Write("libkit.so", "old");
  ::chmod(target.c_str(), 0750);
  TStringStream content("new content");
  content.SetPosition(5);  // copied from the start whatever the position
  ReplaceFileFromStream(content, target, FList);
  EXPECT_EQ(ReadTestFile(target), "new content");
  EXPECT_EQ(TestFileMode(target), 0750u);
  // The old content's name goes at once: a running program keeps its open file.
  EXPECT_EQ(FolderNames(FFolder.Path()), (std::vector<std::string>{".uninstall", "libkit.so"}));

  // No file stands here yet, so there is no mode to carry over and the replacement gets 0755.
  const std::string fresh = FFolder.File("libnew.so");
  TStringStream other("fresh");
  ReplaceFileFromStream(other, fresh, FList);
  EXPECT_EQ(TestFileMode(fresh), 0755u);
  // Each replacement appends its full path on a line of its own, so the earlier record stays.
  EXPECT_EQ(ReadTestFile(FList), target + "\n" + fresh + "\n");
}

TEST_F(InstallBookkeepingTest, AFailureAtAnyStepLeavesTheTargetWhole) {
  const std::string target = FFolder.File("Halyard");
  const int faults = ForEachIoFault(
      [&] {
        // Written again for every round, because an earlier round may have left the new program
        // under this name.
        FFolder.Write("Halyard", "old program");
        TStringStream content("new program");
        ReplaceFileKeepingOld(content, target, ".UPGRADED.");
      },
      [&](int callNumber) {
        SCOPED_TRACE(callNumber);
        std::vector<std::string> names = FolderNames(FFolder.Path());
        // Only two outcomes are allowed: the old program with nothing beside it, or the new
        // program with the old one kept under its stamped name. A half-written target or a
        // forgotten temporary file fails one of the two branches.
        if (ReadTestFile(target) == "old program") {
          EXPECT_EQ(names, std::vector<std::string>{"Halyard"});
        } else {
          EXPECT_EQ(ReadTestFile(target), "new program");
          ASSERT_EQ(names.size(), 2u);
          // The shorter name sorts first, so names[1] is the kept file. The 19 characters are
          // Halyard (7), .UPGRADED. (10) and the first two digits of the year (2); the rest of the
          // stamp varies.
          EXPECT_EQ(names[1].substr(0, 19), "Halyard.UPGRADED.20");
          EXPECT_EQ(ReadTestFile(FFolder.File(names[1])), "old program");
          // The kept file would otherwise still be there in the next round and break its check of
          // the folder's names.
          std::filesystem::remove(FFolder.File(names[1]));
        }
      });
  EXPECT_GE(faults, 3);  // the copy's writes, its flush and rename, and the old file's link
}

TEST_F(InstallBookkeepingTest, UnchangedContentIsNotRewritten) {
  const std::string target = FFolder.Write("libkit.so", "same bytes");
  const ino_t before = InodeOf(target);
  TStringStream same("same bytes");
  InstallFileIfChanged(target, same, FList);
  EXPECT_EQ(InodeOf(target), before);
  // An unchanged file is not recorded either: the list is not even created.
  EXPECT_FALSE(std::filesystem::exists(FList));

  TStringStream changed("other bytes");
  InstallFileIfChanged(target, changed, FList);
  EXPECT_EQ(ReadTestFile(target), "other bytes");
  EXPECT_EQ(ReadTestFile(FList), target + "\n");
}

// A leftover's name begins with the target's name and has .UPDATED. further on, directly after it
// or later, as in libkit.so.NEW.UPDATED.x. Another library's leftover, a file without that mark
// and a folder that carries it all stay.
TEST_F(InstallBookkeepingTest, LeftoversOfTheFileAloneAreDeleted) {
  const std::string target = FFolder.Write("libkit.so", "x");
  FFolder.Write("libkit.so.UPDATED.20260101120000", "old");
  FFolder.Write("libkit.so.NEW.UPDATED.x", "old");
  FFolder.Write("libother.so.UPDATED.20260101120000", "other");
  FFolder.Write("libkit.so.bak", "kept");
  std::filesystem::create_directory(FFolder.File("libkit.so.UPDATED.folder"));
  DeleteUpdatedLeftovers(target);
  // Capitals sort before small letters, which puts libkit.so.UPDATED.folder ahead of
  // libkit.so.bak.
  EXPECT_EQ(FolderNames(FFolder.Path()),
            (std::vector<std::string>{"libkit.so", "libkit.so.UPDATED.folder", "libkit.so.bak",
                                      "libother.so.UPDATED.20260101120000"}));
}

TEST_F(InstallBookkeepingTest, ResourcesInstallPlainOrFromTheirArchive) {
  // Static storage keeps these bytes alive after the test returns, as the resources registered
  // with them are not removed by TearDown.
  static const std::string plain = "plain library";
  static const std::string archive = testnet::ZipOf({{"libzipped.so", "zipped library"}});
  RegisterInstallResource("RES_libplain_so", plain);
  RegisterInstallResource("RES_libzipped_zip", archive);

  // The folder and the extension are dropped from the resource's name, so res/RES_libplain_so.bin
  // finds RES_libplain_so.
  InstallFileFromResource("res/RES_libplain_so.bin", FFolder.File("libplain.so"), false, FList);
  InstallFileFromResource("RES_libzipped_zip", FFolder.File("libzipped.so"), true, FList);
  EXPECT_EQ(ReadTestFile(FFolder.File("libplain.so")), plain);
  EXPECT_EQ(ReadTestFile(FFolder.File("libzipped.so")), "zipped library");

  ExpectRaises<EQDException>(
      [&] { InstallFileFromResource("RES_none", FFolder.File("x"), false, FList); },
      "Resource RES_none not found");
  // The archive holds only libzipped.so. The entry wanted is the one named like the target, so
  // absent.so finds none, and the failure must not leave an empty file behind.
  EXPECT_THROW(InstallFileFromResource("RES_libzipped_zip", FFolder.File("absent.so"), true, FList),
               Exception);
  EXPECT_FALSE(std::filesystem::exists(FFolder.File("absent.so")));
}

TEST_F(InstallBookkeepingTest, StartupInstallersFollowTheSwitches) {
  std::vector<std::string> folders;
  // Notes the arguments it is called with, which shows both that the installers ran and what they
  // were given.
  RegisterResourceInstaller(
      [&](const std::string& folder, const std::string& list) { folders.push_back(folder + "|" + list); });
  const std::string installed = FFolder.File("Halyard");
  struct Case {
    std::vector<std::string> Params;
    TStartupInstall Expected;
    bool Ran;
  };
  // -uninstall keeps the installers from running, -installdlls runs them and reports that nothing
  // else is to follow, and without either switch they run as part of an ordinary start.
  const Case cases[] = {
      {{"install=" + installed, "-uninstall"}, TStartupInstall::Skipped, false},
      {{"install=" + installed, "-installdlls"}, TStartupInstall::InstalledOnly, true},
      {{"install=" + installed}, TStartupInstall::Installed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Params.back());
    // The installer appends, so a run in an earlier case would otherwise count for this one.
    folders.clear();
    EXPECT_EQ(RunStartupResourceInstallers(c.Params), c.Expected);
    EXPECT_EQ(folders, c.Ran ? std::vector<std::string>{FFolder.Path() + "/|" + FList}
                             : std::vector<std::string>{});
  }

  // Drops the recording installer, leaving only the one that registers another while the
  // installers are being run.
  ClearResourceInstallers();
  RegisterResourceInstaller([](const std::string&, const std::string&) {
    RegisterResourceInstaller([](const std::string&, const std::string&) {});
  });
  // The registry's lock refuses re-entry as a programming error, which halts.
  EXPECT_DEATH(
      {
        SetFatalReportFolder(FFolder.Path());  // the child's report stays in the test's folder
        RunResourceInstallers(FFolder.Path(), FList);
      },
      "TebCreationLock.Enter reentry");
}

TEST_F(InstallBookkeepingTest, RemoveInstalledFilesDeletesWhatWasRecorded) {
  const std::string target = FFolder.Write("libkit.so", "x");
  // The list gets the target twice, an empty name and a file that never existed. None of these may
  // stop the removal, which deletes the list itself as well.
  RecordInstalledFile(FList, target);
  RecordInstalledFile(FList, "");
  RecordInstalledFile(FList, target);
  RecordInstalledFile(FList, FFolder.File("gone.so"));
  RemoveInstalledFiles(FList);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(FList));
}

}  // namespace
}  // namespace halyard
