#include "platform/HalyardTasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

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
  THalyardTaskOptions user;
  user.Root = false;
  auto tasks = CreateXdgHalyardTasks(
      "/opt/my apps/Halyard", [&](const std::vector<std::string>& a) { ran.push_back(a); }, user);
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
  EXPECT_NE(TaskFileText(HalyardUpdateTimerPath()).find("OnStartupSec=1min\n"), std::string::npos);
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
  THalyardTaskOptions user;
  user.Root = false;
  CreateXdgHalyardTasks("/bin/true", [](const std::vector<std::string>&) {}, user)
      ->InstallUpdateTask();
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

TEST(HalyardTasks, UpdateUnitsRunHourlyOnWorkingDaysWithTheirRegistration) {
  const std::string registered = "2026-12-30T05:06:07.089Z";
  EXPECT_EQ(UpdateServiceText("/opt/Halyard", registered),
            "# Author: Quandrel\n# Registered: 2026-12-30T05:06:07.089Z\n"
            "[Unit]\nDescription=Halyard update check\n\n"
            "[Service]\nType=oneshot\nTimeoutStartSec=1h\n"
            "ExecStart=\"/opt/Halyard\" -upgrade_task\n");
  struct Case {
    bool System;
    const char* StartLine;
  };
  const Case cases[] = {{false, "OnStartupSec=1min\n"}, {true, "OnBootSec=1min\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.System);
    EXPECT_EQ(UpdateTimerText(c.System, registered),
              std::string("# Author: Quandrel\n# Registered: 2026-12-30T05:06:07.089Z\n"
                          "[Unit]\nDescription=Halyard update check\n\n"
                          "[Timer]\nOnCalendar=Mon..Fri *-*-* 07..16:00:00 Etc/GMT-10\n"
                          "RandomizedDelaySec=1h\nPersistent=true\n") +
                  c.StartLine + "\n[Install]\nWantedBy=timers.target\n");
  }
}

class HalyardRootTasks : public ::testing::Test {
 protected:
  std::unique_ptr<IHalyardTasks> Tasks(const std::string& program) {
    THalyardTaskOptions options;
    options.Root = true;
    options.SystemUnitFolder = FUnits.Path();
    options.RegistrationTime = [this] { return "2026-01-0" + std::to_string(++FRegistrations) + "T00:00:00.000Z"; };
    options.SessionUsers = [] { return std::vector<std::string>{"ann", "bob"}; };
    options.Warn = [this](const std::string& text) { FWarnings.push_back(text); };
    return CreateXdgHalyardTasks(
        program, [this](const std::vector<std::string>& a) { FRan.push_back(a); }, options);
  }

  ScopedFolder FConfig{"tasks-root-config"};
  ScopedEnv FConfigHome{"XDG_CONFIG_HOME", FConfig.Path()};
  ScopedFolder FUnits{"tasks-units"};
  std::vector<std::vector<std::string>> FRan;
  std::vector<std::string> FWarnings;
  int FRegistrations = 0;
};

TEST_F(HalyardRootTasks, ASystemTimerForARootProgramReRegisteredAndRemovedAlone) {
  ASSERT_TRUE(ProgramIsRootsAlone("/usr/bin/true"));
  auto tasks = Tasks("/usr/bin/true");
  tasks->InstallStartInAllUserSessions();
  tasks->InstallUpdateTask();
  tasks->InstallUpdateTask();
  const std::string timer = TaskFileText(FUnits.File("halyard-update.timer"));
  EXPECT_NE(timer.find("# Registered: 2026-01-02T00:00:00.000Z\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("OnBootSec=1min\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(FUnits.File("halyard-update.service")));
  EXPECT_FALSE(std::filesystem::exists(HalyardUpdateTimerPath()));
  EXPECT_EQ(FRan[1], (std::vector<std::string>{"systemctl", "enable", "--now",
                                               "halyard-update.timer"}));

  tasks->UninstallUpdateTask();
  EXPECT_FALSE(std::filesystem::exists(FUnits.File("halyard-update.timer")));
  EXPECT_TRUE(std::filesystem::exists(HalyardAutostartPath()));
  EXPECT_TRUE(FWarnings.empty());

  FRan.clear();
  tasks->StartInAllUserSessions();
  EXPECT_EQ(FRan, (std::vector<std::vector<std::string>>{
                      {"systemd-run", "--user", "--machine=ann@.host", "--", "/usr/bin/true"},
                      {"systemd-run", "--user", "--machine=bob@.host", "--", "/usr/bin/true"}}));
}

TEST_F(HalyardRootTasks, AProgramOthersCanChangeGetsTheUserTimer) {
  ScopedFolder folder("tasks-program");
  const std::string program = folder.Write("Halyard", "#!/bin/sh\n");
  ::chmod(folder.Path().c_str(), 0777);
  auto tasks = Tasks(program);
  tasks->InstallUpdateTask();
  EXPECT_EQ(FWarnings, std::vector<std::string>{
                           "Refusing a system update task for a program others can change: " +
                           program});
  EXPECT_TRUE(std::filesystem::exists(HalyardUpdateTimerPath()));
  EXPECT_TRUE(std::filesystem::is_empty(FUnits.Path()));
  EXPECT_EQ(FRan[0], (std::vector<std::string>{"systemctl", "--user", "daemon-reload"}));
  EXPECT_FALSE(ProgramIsRootsAlone("relative/Halyard"));
}

}  // namespace
}  // namespace halyard
