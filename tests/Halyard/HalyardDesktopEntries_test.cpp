/*
 * Checks the desktop entries that AddExplorerContextMenu writes and RemoveExplorerContextMenu
 * takes away, by reading them back from disk. The fixture points XDG_DATA_HOME at a scoped folder,
 * so DesktopEntryPath and DesktopIconPath lead there, and a message box hook gathers the texts
 * shown into FShown. A test therefore compares two results of one call: the files and what the
 * user was told. The last test hands the written entries to the external desktop-file-validate.
 */
#include "Halyard/HalyardDesktopEntries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/UserMessages.h"
#include "platform/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// The user's data folder in a scoped folder, and the texts the user is shown.
class DesktopEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { FShown.push_back(text); });
  }
  // The hook holds a pointer to this fixture; left set, a later message box would write to an
  // FShown that is gone.
  void TearDown() override { SetMessageBoxHook(nullptr); }

  // A missing entry gives an empty text, so a test fails on its search for a line and prints
  // nothing found.
  static std::string EntryText(const std::string& name) {
    std::ifstream file(DesktopEntryPath(name));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // FData stays declared before FDataHome, whose initializer reads its path.
  ScopedFolder FData{"desktop-entries"};
  ScopedEnv FDataHome{"XDG_DATA_HOME", FData.Path()};
  std::vector<std::string> FShown;
};

TEST_F(DesktopEntriesTest, TheVerbIsAddedForTheProgramAndRemoved) {
  EXPECT_FALSE(ExplorerContextMenuInstalled());
  RemoveExplorerContextMenu();  // nothing installed: still a success
  EXPECT_EQ(FShown, std::vector<std::string>{kPDFVerbRemovedText});

  AddExplorerContextMenu("/opt/my apps/Halyard");
  EXPECT_TRUE(ExplorerContextMenuInstalled());
  EXPECT_EQ(DesktopEntryPath(kPDFVerbEntryName),
            FData.Path() + "/applications/halyard-send-pdf.desktop");
  const std::string verb = EntryText(kPDFVerbEntryName);
  // The program's path holds a space, so the Exec value must be quoted. The newline at the end of
  // each text keeps a longer value from matching.
  for (const char* line : {"Name=Send as Quandrel Referral\n", "MimeType=application/pdf;\n",
                           "Exec=\"/opt/my apps/Halyard\" %f\n", "Icon=halyard\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(verb.find(line), std::string::npos) << verb;
  }
  const std::string own = EntryText(kHalyardEntryName);
  EXPECT_NE(own.find("Actions=Shutdown;\n"), std::string::npos) << own;
  // Every action's start does what it names: none is a plain start, which would take over from
  // the running copy and end it.
  for (std::size_t at = own.find("[Desktop Action "); at != std::string::npos;
       at = own.find("[Desktop Action ", at + 1)) {
    const std::size_t exec = own.find("\nExec=", at);
    ASSERT_NE(exec, std::string::npos) << own;
    // exec is the newline before "Exec=": with exec at 10 and the next newline at 40, the line is
    // the 29 characters from 11 to 39, without either newline.
    const std::string line = own.substr(exec + 1, own.find('\n', exec + 1) - exec - 1);
    EXPECT_NE(line, "Exec=\"/opt/my apps/Halyard\"") << own.substr(at, 40);
  }
  EXPECT_NE(own.find("[Desktop Action Shutdown]\nName=Shutdown\n"
                     "Exec=\"/opt/my apps/Halyard\" -killrunning\n"),
            std::string::npos)
      << own;
  EXPECT_NE(own.find("Icon=halyard\n"), std::string::npos) << own;
  // The icon the entries name is installed where a desktop's icon theme looks for it.
  EXPECT_EQ(DesktopIconPath(kHalyardIconName),
            FData.Path() + "/icons/hicolor/scalable/apps/halyard.svg");
  std::ifstream icon(DesktopIconPath(kHalyardIconName));
  std::stringstream iconText;
  iconText << icon.rdbuf();
  // rfind from position 0 can match only at the start, so this asks whether the file begins with
  // the svg tag.
  EXPECT_EQ(iconText.str().rfind("<svg ", 0), 0u) << iconText.str();
  EXPECT_EQ(FShown.back(), kPDFVerbAddedText);

  RemoveExplorerContextMenu();
  EXPECT_FALSE(ExplorerContextMenuInstalled());
  EXPECT_EQ(FShown.back(), kPDFVerbRemovedText);
}

TEST_F(DesktopEntriesTest, AFolderThatCannotBeWrittenIsReportedByName) {
  // Mode 0500 lets the owner list and enter the folder but create nothing in it, so the
  // applications folder cannot be made.
  if (::geteuid() == 0) {
    // Root writes anywhere: a file where the folder should be stops it instead.
    std::ofstream(FData.File("applications")) << "x";
  } else {
    ::chmod(FData.Path().c_str(), 0500);
  }
  AddExplorerContextMenu("/opt/Halyard");
  // One failed call gives one box, not one for each entry; the assertion also guards the index
  // below.
  ASSERT_EQ(FShown.size(), 1u);
  EXPECT_EQ(FShown[0], "Unable to create key \"" + DesktopEntryPath(kPDFVerbEntryName) +
                           "\". Run this application as an administrator and try again.");
}

// The development environment gets its entry when it is installed beside the program, and only
// then (an entry would start nothing).
TEST_F(DesktopEntriesTest, TheDevelopmentEnvironmentBesideTheProgramGetsItsEntry) {
  ScopedFolder programs{"desktop-entries-programs"};
  // Empty files are enough here, since only their presence beside each other counts and neither is
  // started.
  const std::string program = programs.Write("Halyard", "");
  AddExplorerContextMenu(program);
  EXPECT_FALSE(std::filesystem::exists(DesktopEntryPath(kTindleEntryName)));

  const std::string tindle = programs.Write(kTindleExecutableName, "");
  EXPECT_EQ(TindleBeside(program), tindle);
  // This second call runs over the entries left by the first, so adding again must also succeed.
  AddExplorerContextMenu(program);
  const std::string entry = EntryText(kTindleEntryName);
  for (const std::string& line : {std::string("Name=Tindle\n"),
                                  std::string("GenericName=GELLO Development Environment\n"),
                                  "Exec=\"" + tindle + "\" %F\n", std::string("Categories=Development;IDE;\n"),
                                  std::string("Icon=tindle\n")}) {
    SCOPED_TRACE(line);
    EXPECT_NE(entry.find(line), std::string::npos) << entry;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(DesktopIconPath(kTindleIconName)));
  EXPECT_EQ(FShown.back(), kPDFVerbAddedText);
}

TEST_F(DesktopEntriesTest, TheEntriesPassTheDesktopFileValidator) {
  ScopedFolder programs{"desktop-entries-validated"};
  // Without this file the third entry would not be written and the validator would get a path to
  // nothing.
  programs.Write(kTindleExecutableName, "");
  AddExplorerContextMenu(programs.File("Halyard"));
  for (const char* name : {kPDFVerbEntryName, kHalyardEntryName, kTindleEntryName}) {
    SCOPED_TRACE(name);
    TSpawnRequest validate;
    validate.Arguments = {"desktop-file-validate", DesktopEntryPath(name)};
    validate.Capture = true;
    std::unique_ptr<TChildProcess> process;
    // A command that cannot be started raises ESpawnError from the constructor; the skip then
    // leaves the whole test, not just this name.
    try {
      process = std::make_unique<TChildProcess>(validate);
    } catch (const ESpawnError&) {
      GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    // The exit code means something only once the process has ended, hence the assertion before it
    // is read.
    ASSERT_EQ(process->Wait(30000), TWaitOutcome::Ended);
    EXPECT_EQ(process->ExitCode(), 0) << process->Output();
  }
}

}  // namespace
}  // namespace halyard
