// The documents, application-data and installation folders.
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Checks how the documents and desktop folders are read out of a user-dirs.dirs file, and what the
// folder getters answer for a given home, configuration and data folder. The parser functions are
// handed a file path and a home folder directly, and an empty result means that no usable entry
// was found. The getters take no arguments, so the tests steer them through environment values
// held by ScopedEnv objects.
TEST(SpecialFolders, ReadsTheDocumentsFolderFromUserDirs) {
  ScopedFolder folder;
  struct Case {
    const char* name;
    std::string content;
    std::string expected;
  };
  const Case cases[] = {
      {"under home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
       "/home/tester/Docs"},
      {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "/srv/docs"},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/tester"},
      {"comment and blanks", "# XDG_DOCUMENTS_DIR=\"/no\"\n  XDG_DOCUMENTS_DIR=\"$HOME/D\"  \r\n",
       "/home/tester/D"},
      {"relative is refused", "XDG_DOCUMENTS_DIR=\"Documents\"\n", ""},
      {"other variable is refused", "XDG_DOCUMENTS_DIR=\"$HOMEX/D\"\n", ""},
      {"absent", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = folder.Path() + "/user-dirs.dirs";
    // Every case reuses this path. The stream truncates the file when it opens and is destroyed at
    // the end of the statement, so the text is complete on disk before the parser reads it.
    std::ofstream(file) << c.content;
    EXPECT_EQ(DocumentsDirFromUserDirs(file, "/home/tester"), c.expected);
  }
  // A file that cannot be opened gives the same empty answer as one without the entry, not an
  // exception.
  EXPECT_EQ(DocumentsDirFromUserDirs(folder.Path() + "/missing", "/home/tester"), "");
}

TEST(SpecialFolders, ReadsTheDesktopFolderFromUserDirs) {
  ScopedFolder folder;
  struct Case {
    const char* name;
    const char* content;
    std::string expected;
  };
  const Case cases[] = {
      {"home-relative", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/jo/Schreibtisch"},
      {"absolute, last wins", "XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/srv/desk/\"\n",
       "/srv/desk"},
      {"commented out", "# XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", ""},
      {"other folders only", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", ""},
      {"relative paths are not allowed", "XDG_DESKTOP_DIR=\"Desk\"\n", ""},
  };
  const std::string file = folder.Path() + "/user-dirs.dirs";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file) << c.content;
    EXPECT_EQ(DesktopDirFromUserDirs(file, "/home/jo"), c.expected);
  }

  // Without a desktop entry the folder is "Desktop" in the home folder.
  ScopedEnv home("HOME", folder.Path());
  // The test makes no such folder, so there is no user-dirs.dirs to read and the answer has to
  // come from HOME.
  ScopedEnv config("XDG_CONFIG_HOME", folder.Path() + "/config");
  EXPECT_EQ(GetDesktopFolder(), folder.Path() + "/Desktop");
}

TEST(SpecialFolders, FollowTheUsersConfiguration) {
  ScopedFolder folder;
  ScopedEnv home("HOME", "/home/tester");
  ScopedEnv config("XDG_CONFIG_HOME", folder.Path());
  ScopedEnv data("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(GetMyDocumentsFolder(), "/home/tester");  // no user-dirs.dirs yet
  // The file appears between two calls of the same getter, so an answer remembered from the first
  // call would fail the next check.
  std::ofstream(folder.Path() + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(GetMyDocumentsFolder(), "/home/tester/Dokumente");
  EXPECT_EQ(GetLocalAppDataFolder(), "/data/home");
  EXPECT_EQ(GetProgramFilesFolder().front(), '/');
}

}  // namespace
}  // namespace halyard
