// The service manager over a recording runner (no unit is ever started: the tests check the
// command vectors and feed the answers), and the process waits on children the tests start.
#include "platform/ServiceManager.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <deque>
#include <map>

#include "core/StringList.h"
#include "platform/ChildProcess.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/TestServerProcess.h"

namespace halyard {
namespace {

using TCommand = std::vector<std::string>;

// Answers "systemctl show" from per-unit property queues (the last answer repeats) and every
// other command with ExitCode; records everything asked.
struct TFakeSystemctl {
  std::vector<TCommand> Commands;
  std::map<std::string, std::deque<std::string>> Properties;  // "unit ActiveState" → answers
  int ExitCode = 0;
  int SpawnError = 0;

  TServiceCommandRunner Runner() {
    return [this](const TCommand& command) {
      Commands.push_back(command);
      TServiceCommandResult result;
      if (SpawnError != 0) {
        result.Error = SpawnError;
        return result;
      }
      result.ExitCode = ExitCode;
      if (command.size() == 6 && command[1] == "show") {
        result.ExitCode = 0;
        auto found = Properties.find(command[5] + " " + command[2].substr(11));
        if (found != Properties.end() && !found->second.empty()) {
          result.Output = found->second.front() + "\n";
          if (found->second.size() > 1) found->second.pop_front();
        }
      }
      return result;
    };
  }
  // The commands other than status queries.
  std::vector<TCommand> Actions() const {
    std::vector<TCommand> actions;
    for (const TCommand& command : Commands)
      if (command[1] != "show" || command[2] == "--property=RequiredBy") actions.push_back(command);
    return actions;
  }
};

TCommand Systemctl(std::initializer_list<std::string> arguments) {
  TCommand command{"systemctl"};
  command.insert(command.end(), arguments);
  return command;
}

class ServiceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFake.Properties["My_Service.service LoadState"] = {"loaded"};
    FFake.Properties["My_Service.service ActiveState"] = {"active"};
    FManager->Connect();
    FManager->ServiceStatePollTimeout = std::chrono::milliseconds(5);
    FManager->Timeout = std::chrono::milliseconds(60);
  }

  TFakeSystemctl FFake;
  ScopedFolder FUnits{"units"};
  std::unique_ptr<IServiceManager> FManager =
      CreateSystemdServiceManager(FFake.Runner(), FUnits.Path());
};

TEST_F(ServiceManagerTest, OperationsRunTheirSystemctlCommands) {
  struct Case {
    const char* Name;
    std::function<void(IServiceManager&)> Operation;
    std::vector<TCommand> Expected;
  };
  const TCommand loaded = Systemctl({"show", "--property=LoadState", "--value", "--",
                                     "My_Service.service"});
  const TCommand active = Systemctl({"show", "--property=ActiveState", "--value", "--",
                                     "My_Service.service"});
  const Case cases[] = {
      {"open", [](IServiceManager& m) { EXPECT_TRUE(m.OpenServiceConnection("My_Service")); },
       {loaded}},
      {"start", [](IServiceManager& m) { EXPECT_TRUE(m.StartService()); },
       {Systemctl({"start", "--no-block", "--", "My_Service.service"})}},
      {"stop", [](IServiceManager& m) { EXPECT_TRUE(m.StopService()); },
       {Systemctl({"stop", "--no-block", "--", "My_Service.service"})}},
      {"pause", [](IServiceManager& m) { m.PauseService(); },
       {Systemctl({"freeze", "--", "My_Service.service"})}},
      {"continue", [](IServiceManager& m) { m.ContinueService(); },
       {Systemctl({"thaw", "--", "My_Service.service"})}},
      {"status", [](IServiceManager& m) { EXPECT_EQ(m.GetStatus(), SERVICE_RUNNING); }, {active}},
      {"installed and running",
       [](IServiceManager& m) { EXPECT_TRUE(m.IsServiceInstalledAndRunning("My_Service")); },
       {loaded, active}},
      {"installed, not running",
       [](IServiceManager& m) { EXPECT_FALSE(m.IsServiceInstalledAndNotRunning("My_Service")); },
       {loaded, active}},
      {"a unit name is kept",
       [](IServiceManager& m) { EXPECT_TRUE(m.IsServiceInstalled("My_Service.service")); },
       {loaded}},
      {"list",
       [](IServiceManager& m) {
         TStringList list;
         m.GetServiceList(list, 0x30, SERVICE_ACTIVE);
       },
       {Systemctl({"list-units", "--type=service", "--plain", "--no-legend", "--no-pager",
                   "--state=active"})}},
  };
  FManager->OpenServiceConnection("My_Service");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FFake.Commands.clear();
    c.Operation(*FManager);
    EXPECT_EQ(FFake.Commands, c.Expected);
  }
}

TEST_F(ServiceManagerTest, StatusFollowsTheActiveState) {
  struct Case {
    std::string ActiveState;
    std::uint32_t Expected;
  };
  const Case cases[] = {{"active", SERVICE_RUNNING},       {"reloading", SERVICE_RUNNING},
                        {"inactive", SERVICE_STOPPED},     {"failed", SERVICE_STOPPED},
                        {"activating", SERVICE_START_PENDING},
                        {"deactivating", SERVICE_STOP_PENDING}, {"", 0u}};
  ASSERT_TRUE(FManager->OpenServiceConnection("My_Service"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ActiveState);
    FFake.Properties["My_Service.service ActiveState"] = {c.ActiveState};
    EXPECT_EQ(FManager->GetStatus(), c.Expected);
    EXPECT_EQ(FManager->ServiceRunning(), c.Expected == SERVICE_RUNNING);
    EXPECT_EQ(FManager->ServiceStopped(), c.Expected == SERVICE_STOPPED);
  }
}

TEST_F(ServiceManagerTest, UnknownOrUnsafeNamesDoNotOpen) {
  FFake.Properties["Gone.service LoadState"] = {"not-found"};
  EXPECT_FALSE(FManager->OpenServiceConnection("Gone"));
  EXPECT_FALSE(FManager->IsServiceConnectionOpen());
  FFake.Commands.clear();
  for (const char* name : {"-H evil", "../etc/passwd", "My Service", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FManager->OpenServiceConnection(name));
  }
  EXPECT_TRUE(FFake.Commands.empty());
  FManager->Disconnect();
  EXPECT_FALSE(FManager->OpenServiceConnection("My_Service"));
}

TEST_F(ServiceManagerTest, WaitsEndWithTheStateOrTimeout) {
  ASSERT_TRUE(FManager->OpenServiceConnection("My_Service"));
  FFake.Properties["My_Service.service ActiveState"] = {"active", "deactivating", "inactive"};
  FManager->StopServiceAndWait();
  EXPECT_TRUE(FManager->ServiceStopped());

  FFake.Properties["My_Service.service ActiveState"] = {"inactive"};
  FFake.Commands.clear();
  auto started = std::chrono::steady_clock::now();
  ExpectRaises<EQDException>([&] { FManager->StartServiceAndWait(); }, "Timeout");
  EXPECT_GE(std::chrono::steady_clock::now() - started, FManager->Timeout);
  // One query about every poll interval, not a busy loop.
  EXPECT_GE(FFake.Commands.size(), 4u);
  EXPECT_LE(FFake.Commands.size(), 20u);

  FFake.ExitCode = 5;
  ExpectRaises<EOSError>([&] { FManager->StopServiceAndWait(); },
                         "systemctl stop --no-block -- My_Service.service failed with exit code "
                         "5: ");
}

TEST_F(ServiceManagerTest, DependentsAreStoppedInOrderAndRestartedInReverse) {
  ASSERT_TRUE(FManager->OpenServiceConnection("My_Service"));
  FFake.Properties["My_Service.service RequiredBy"] = {"A.service B.service C.service"};
  FFake.Properties["A.service ActiveState"] = {"active", "inactive", "inactive", "active"};
  FFake.Properties["B.service ActiveState"] = {"active", "deactivating", "inactive", "active"};
  FFake.Properties["C.service ActiveState"] = {"inactive"};
  TStringList stopped;
  FManager->StopDependentServices(stopped);
  ASSERT_EQ(stopped.Count(), 2);
  EXPECT_EQ(stopped[0], "A.service");
  EXPECT_EQ(stopped[1], "B.service");

  FManager->RestartDependentServices(stopped);
  EXPECT_EQ(stopped.Count(), 0);
  EXPECT_EQ(FFake.Actions(),
            (std::vector<TCommand>{
                Systemctl({"show", "--property=RequiredBy", "--value", "--", "My_Service.service"}),
                Systemctl({"stop", "--no-block", "--", "A.service"}),
                Systemctl({"stop", "--no-block", "--", "B.service"}),
                Systemctl({"start", "--no-block", "--", "B.service"}),
                Systemctl({"start", "--no-block", "--", "A.service"})}));
}

TEST_F(ServiceManagerTest, DependentsWithoutAnyOrThatNeverStop) {
  ASSERT_TRUE(FManager->OpenServiceConnection("My_Service"));
  TStringList stopped;
  stopped.Add("kept");
  FManager->StopDependentServices(stopped);
  EXPECT_EQ(stopped.Count(), 1);

  FFake.Properties["My_Service.service RequiredBy"] = {"A.service"};
  FFake.Properties["A.service ActiveState"] = {"active"};
  ExpectRaises<EQDException>([&] { FManager->StopDependentServices(stopped); },
                             "Timeout waiting for \"A.service\" service to stop");
  EXPECT_EQ(stopped.Count(), 1);
}

TEST_F(ServiceManagerTest, InstallWritesAnEnabledUnitAndUninstallRemovesIt) {
  FManager->InstallService("halyard-agent", {"/opt/halyard/Halyard", "-service", "a b"});
  EXPECT_EQ(ReadTestFile(FUnits.File("halyard-agent.service")),
            "[Unit]\nDescription=halyard-agent\n\n[Service]\nType=simple\n"
            "ExecStart=\"/opt/halyard/Halyard\" \"-service\" \"a b\"\n\n"
            "[Install]\nWantedBy=multi-user.target\n");
  FManager->UnInstallService("halyard-agent");
  EXPECT_FALSE(std::filesystem::exists(FUnits.File("halyard-agent.service")));
  EXPECT_EQ(FFake.Actions(), (std::vector<TCommand>{
                                 Systemctl({"daemon-reload"}),
                                 Systemctl({"enable", "--", "halyard-agent.service"}),
                                 Systemctl({"disable", "--", "halyard-agent.service"}),
                                 Systemctl({"daemon-reload"})}));

  FFake.Commands.clear();
  ExpectRaises<EOSError>([&] { FManager->InstallService("../../x", {"/bin/true"}); },
                         "Invalid service name \"../../x\"");
  EXPECT_TRUE(FFake.Commands.empty());
  EXPECT_TRUE(std::filesystem::is_empty(FUnits.Path()));
}

TEST_F(ServiceManagerTest, AnAbsentSystemctlFailsEachOperation) {
  ASSERT_TRUE(FManager->OpenServiceConnection("My_Service"));
  FFake.SpawnError = ENOENT;
  EXPECT_FALSE(FManager->StartService());
  EXPECT_EQ(FManager->GetStatus(), 0u);
  EXPECT_FALSE(FManager->IsServiceInstalled("My_Service"));
  ExpectRaises<EOSError>([&] { FManager->InstallService("x", {"/bin/true"}); },
                         OSErrorText(ENOENT));
  ExpectRaisesPrefix<EAssertionFailed>([&] { FManager->DisableService(); },
                                       "DISABLE SERVICE NOT IMPLEMENTED");
}

TEST_F(ServiceManagerTest, ServiceListGivesDisplayNames) {
  FFake.Properties.clear();
  TServiceCommandRunner runner = [](const TCommand&) {
    return TServiceCommandResult{
        0, 0, "cron.service loaded active running Regular background program processing daemon\n"
              "halyard.service loaded active running Halyard\n"};
  };
  auto manager = CreateSystemdServiceManager(runner, FUnits.Path());
  TStringList list;
  manager->GetServiceList(list, 0x30, SERVICE_ACTIVE);
  EXPECT_EQ(list.Count(), 0);  // not connected
  manager->Connect();
  manager->GetServiceList(list, 0x30, SERVICE_STATE_ALL);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "Regular background program processing daemon");
  EXPECT_EQ(list[1], "Halyard");
}

// ---------------------------------------------------------------------------------------------
// Process waits on children of this test

TEST(ProcessWaitTest, WaitForProcessOrTerminateEndsOnlyWhatOverrunsItsTime) {
  ScopedFolder folder("procwait");
  std::uint32_t code = 0;
  pid_t quick = SpawnTestProcess({"/bin/sh", "-c", "exit 3"}, folder.File("out"));
  EXPECT_FALSE(WaitForProcessOrTerminate(quick, 77, 10000, code));
  EXPECT_EQ(code, 3u);

  pid_t slow = SpawnTestProcess({"/bin/sleep", "30"}, folder.File("out"));
  EXPECT_TRUE(WaitForProcessOrTerminate(slow, 77, 50, code));
  EXPECT_EQ(code, 77u);

  ExpectRaises<EQDException>([&] { WaitForProcessOrTerminate(slow, 77, 50, code); },
                             "Unable to wait for process pid=" + std::to_string(slow));
}

TEST(ProcessWaitTest, WaitForProcessTimesOutThenReadsTheExitCode) {
  ScopedFolder folder("procwait");
  pid_t child = SpawnTestProcess({"/bin/sleep", "30"}, folder.File("out"));
  TScopedFd process(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  ASSERT_TRUE(process);
  std::uint32_t code = 0;
  EXPECT_FALSE(WaitForProcess(process.Get(), 20, code));
  ::kill(child, SIGTERM);  // a signal the child's own code did not choose keeps its number
  EXPECT_TRUE(WaitForProcess(process.Get(), 10000, code));
  EXPECT_EQ(code, 128u + SIGTERM);
  ExpectRaises<EOSError>([&] { WaitForProcess(process.Get(), 0, code); }, OSErrorText(ECHILD));
}

}  // namespace
}  // namespace halyard
