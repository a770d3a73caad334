#include "platform/HalyardTasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

std::string TaskFileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(HalyardTasks, QuotingOfExecLines) {
  struct Case {
    std::string argument;
    std::string desktop;
    std::string systemd;
  };
  const Case cases[] = {
      {"/opt/Halyard", "\"/opt/Halyard\"", "\"/opt/Halyard\""},
      {"/opt/my apps/Halyard", "\"/opt/my apps/Halyard\"", "\"/opt/my apps/Halyard\""},
      {"/o\"p$t`/100%\\x", "\"/o\\\"p\\$t\\`/100%%\\\\x\"", "\"/o\\\"p$$t`/100%%\\\\x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(QuoteDesktopExecArgument(c.argument), c.desktop);
    EXPECT_EQ(QuoteSystemdArgument(c.argument), c.systemd);
  }
  EXPECT_EQ(DesktopEntryValue("a\\b\nc"), "a\\\\b\\nc");
}

TEST(HalyardTasks, TasksAreWrittenAndRemovedInTheUsersConfigFolder) {
  ScopedFolder config("tasks-config");
  ScopedEnv configHome("XDG_CONFIG_HOME", config.Path());
  std::vector<std::vector<std::string>> ran;
  auto tasks = CreateXdgHalyardTasks("/opt/my apps/Halyard",
                                     [&](const std::vector<std::string>& a) { ran.push_back(a); });
  EXPECT_EQ(HalyardAutostartPath(), config.Path() + "/autostart/halyard.desktop");

  tasks->InstallStartInAllUserSessions();
  const std::string autostart = TaskFileText(HalyardAutostartPath());
  EXPECT_NE(autostart.find("Exec=\"/opt/my apps/Halyard\"\n"), std::string::npos) << autostart;
  EXPECT_EQ(autostart.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);

  tasks->InstallUpdateTask();
  EXPECT_EQ(HalyardUpdateTimerPath(), config.Path() + "/systemd/user/halyard-update.timer");
  EXPECT_NE(TaskFileText(HalyardUpdateServicePath())
                .find("ExecStart=\"/opt/my apps/Halyard\" -upgrade_task\n"),
            std::string::npos);
  EXPECT_NE(TaskFileText(HalyardUpdateTimerPath()).find("OnCalendar=daily\n"), std::string::npos);
  EXPECT_EQ(ran, (std::vector<std::vector<std::string>>{
                     {"systemctl", "--user", "daemon-reload"},
                     {"systemctl", "--user", "enable", "--now", "halyard-update.timer"}}));

  tasks->UninstallStartInAllUserSessions();
  tasks->UninstallUpdateTask();
  tasks->UninstallUpdateTask();  // nothing left to remove is no failure
  EXPECT_FALSE(std::filesystem::exists(HalyardAutostartPath()));
  EXPECT_FALSE(std::filesystem::exists(HalyardUpdateServicePath()));
  EXPECT_FALSE(std::filesystem::exists(HalyardUpdateTimerPath()));
  EXPECT_EQ(ran[2], (std::vector<std::string>{"systemctl", "--user", "disable", "--now",
                                              "halyard-update.timer"}));
}

TEST(HalyardTasks, AUnitFileSystemdReadsWithoutComplaint) {
  ScopedFolder config("tasks-verify");
  ScopedEnv configHome("XDG_CONFIG_HOME", config.Path());
  CreateXdgHalyardTasks("/bin/true", [](const std::vector<std::string>&) {})->InstallUpdateTask();
  TSpawnRequest verify;
  verify.Arguments = {"systemd-analyze", "verify", "--man=no", HalyardUpdateServicePath(),
                      HalyardUpdateTimerPath()};
  verify.Capture = true;
  std::unique_ptr<TChildProcess> process;
  try {
    process = std::make_unique<TChildProcess>(verify);
  } catch (const ESpawnError&) {
    GTEST_SKIP() << "systemd-analyze is not installed";
  }
  ASSERT_EQ(process->Wait(60000), TWaitOutcome::Ended);
  EXPECT_EQ(process->ExitCode(), 0) << process->Output();
}

}  // namespace
}  // namespace halyard
