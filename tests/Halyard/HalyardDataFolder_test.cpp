// The built program's data folder on a profile that has none yet: started as its own process with
// a fresh home and the common umask 022, it makes the two levels that are its own
// ("~/.local/share/Quandrel" and "…/Quandrel/Halyard") open to this user only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "support/ScopedFolder.h"
#include "support/TestRun.h"

extern char** environ;

namespace halyard {
namespace {

// This process's environment without the variables that name a profile or a display, and with
// `home` as the home folder; the run's temporary and runtime folders stay.
std::vector<std::string> FreshProfileEnvironment(const std::string& home) {
  std::vector<std::string> lines;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string line = *entry;
    const std::string name = line.substr(0, line.find('='));
    if (name == "HOME" || name.rfind("XDG_", 0) == 0 || name == "DISPLAY" ||
        name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM")
      continue;
    lines.push_back(line);
  }
  lines.push_back("HOME=" + home);
  lines.push_back("QT_QPA_PLATFORM=offscreen");
  for (const std::string& variable : TestRunVariables())
    if (variable.rfind("XDG_", 0) == 0) lines.push_back(variable);
  return lines;
}

// The folder's mode in octal ("0700"), or "missing".
std::string ModeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "missing";
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return text;
}

TEST(HalyardDataFolderTest, AFreshProfileUnderUmask022GetsItsOwnLevelsPrivate) {
  ScopedFolder folder("data-folder");
  const std::string home = folder.File("home");
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(folder.File("program"));
  // The data folder is named after the program's file; a link of its own keeps the program's
  // folder (where it puts the files it carries) inside the test's.
  const std::string program = folder.File("program/Halyard");
  std::error_code error;
  std::filesystem::create_hard_link(HALYARD_PROGRAM, program, error);
  if (error) std::filesystem::copy_file(HALYARD_PROGRAM, program);

  TSpawnRequest request;
  // "-installdlls" puts the program's files in place once its framework runs, and ends.
  request.Arguments = {program, "-installdlls"};
  request.WorkingDirectory = folder.Path();
  request.Environment = FreshProfileEnvironment(home);
  request.Capture = true;
  const mode_t mask = ::umask(022);
  TChildProcess child(request);
  ::umask(mask);
  ASSERT_EQ(child.Wait(60000), TWaitOutcome::Ended) << child.Output();
  ASSERT_EQ(child.ExitCode(), 0) << child.Output();

  const std::string data = home + "/.local/share";
  EXPECT_EQ(ModeOf(data + "/Quandrel"), "0700");
  EXPECT_EQ(ModeOf(data + "/Quandrel/Halyard"), "0700");
  EXPECT_TRUE(std::filesystem::exists(data + "/Quandrel/Halyard/QDAppClusterID.guid"))
      << child.Output();
}

}  // namespace
}  // namespace halyard
