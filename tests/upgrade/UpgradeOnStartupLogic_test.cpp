// The start-up changeover in temporary folders: a dummy installed program and its new version,
// a recording spawner, a fake service manager and a recording mailer.
#include "upgrade/UpgradeOnStartupLogic.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "core/IoFaultInjection.h"
#include "platform/ChildProcess.h"
#include "platform/ServiceManager.h"
#include "support/RecordingMailer.h"
#include "support/TestHelpers.h"
#include "support/TestServerProcess.h"
#include "upgrade/UpgradeFixture.h"

namespace halyard {
namespace {

// Services by name: installed ones, running ones, and the starts asked for.
class TFakeServiceManager : public IServiceManager {
 public:
  explicit TFakeServiceManager(std::set<std::string>& running, std::vector<std::string>& started)
      : FRunning(running), FStarted(started) {}
  bool Connect() override { return true; }
  void Disconnect() override {}
  bool IsConnected() const override { return true; }
  bool OpenServiceConnection(const std::string& name) override {
    FOpen = name;
    return name == "My_Service";
  }
  void CloseServiceConnection() override {}
  bool IsServiceConnectionOpen() const override { return !FOpen.empty(); }
  bool StartService() override {
    FStarted.push_back(FOpen);
    return true;
  }
  bool StopService() override { return true; }
  void PauseService() override {}
  void ContinueService() override {}
  void ShutdownService() override {}
  std::uint32_t GetStatus() override {
    return FRunning.count(FOpen) ? SERVICE_RUNNING : SERVICE_STOPPED;
  }
  bool ServiceRunning() override { return GetStatus() == SERVICE_RUNNING; }
  bool ServiceStopped() override { return GetStatus() == SERVICE_STOPPED; }
  void StopServiceAndWait() override {}
  void StartServiceAndWait() override {}
  void StopDependentServices(TStringList&) override {}
  void RestartDependentServices(TStringList&) override {}
  void UnInstall() override {}
  void DisableService() override {}
  bool IsServiceInstalled(const std::string&) override { return true; }
  bool IsServiceInstalledAndRunning(const std::string&) override { return false; }
  bool IsServiceInstalledAndNotRunning(const std::string&) override { return false; }
  void InstallService(const std::string&, const std::vector<std::string>&) override {}
  void UnInstallService(const std::string&) override {}
  void GetServiceList(TStringList&, std::uint32_t, std::uint32_t) override {}

 private:
  std::set<std::string>& FRunning;
  std::vector<std::string>& FStarted;
  std::string FOpen;
};

std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".UPGRADED.") != std::string::npos)
      names.push_back(entry.path().filename().string());
  return names;
}

class UpgradeOnStartupTest : public TUpgradeFixture {
 protected:
  void SetUp() override {
    TUpgradeFixture::SetUp();
    std::filesystem::create_directories(Base.File("installed"));
    std::filesystem::create_directories(Base.File("new"));
    Installed = Base.Write("installed/Halyard", "old program");
    Source = Base.Write("new/Halyard", "new program");
    SetEMailSenderAccessor([this] { return TRef<IEMailSender>(Mailer); });
  }
  void TearDown() override {
    SetEMailSenderAccessor(nullptr);
    TUpgradeFixture::TearDown();
  }

  TUpgradeOnStartupEnvironment Environment(std::vector<std::string> params) {
    TUpgradeOnStartupEnvironment environment;
    environment.Params = std::move(params);
    environment.ExecutablePath = Source;
    environment.Sleep = [this](std::chrono::milliseconds pause) { Pauses.push_back(pause); };
    environment.ServiceManager = [this] {
      return std::make_unique<TFakeServiceManager>(RunningServices, StartedServices);
    };
    return environment;
  }

  bool Check(std::vector<std::string> params) {
    return TUpgradeOnStartupLogic::CheckUpgradeNow(
        [this](TUpgradeOnStartupLogic& logic) {
          ++Shown;
          if (OnShown) OnShown(logic);
        },
        Environment(std::move(params)));
  }

  std::string Installed;
  std::string Source;
  TRef<TRecordingMailer> Mailer = MakeRef<TRecordingMailer>();
  std::vector<std::chrono::milliseconds> Pauses;
  std::set<std::string> RunningServices;
  std::vector<std::string> StartedServices;
  int Shown = 0;
  std::function<void(TUpgradeOnStartupLogic&)> OnShown;
};

TEST_F(UpgradeOnStartupTest, AStartWithoutInstallIsNoChangeover) {
  EXPECT_FALSE(Check({"-minimized", "startparams=x"}));
  EXPECT_EQ(ReadTestFile(Installed), "old program");
  EXPECT_FALSE(std::filesystem::exists(Base.File("new/Halyard.bak")));
  EXPECT_TRUE(Spawned.empty());
}

TEST_F(UpgradeOnStartupTest, ChangeoverReplacesBacksUpAndRestartsWithTheStartParameters) {
  ::chmod(Installed.c_str(), 0555);
  const std::string oldBackup = Base.Write("new/Halyard.bak", "older backup");
  ::chmod(oldBackup.c_str(), 0444);
  Base.Write("installed/Halyard.UPGRADED.20250101093000", "earlier changeover");
  Base.Write("installed/Other.UPGRADED.20250101093000", "not ours");

  EXPECT_TRUE(Check({"install=" + Installed, "startparams=" + JoinStartParams({"-a", "b c"}),
                     "NameSpaceID=FAC"}));

  EXPECT_EQ(ReadTestFile(Installed), "new program");
  EXPECT_EQ(TestFileMode(Installed), 0555u);
  EXPECT_EQ(ReadTestFile(oldBackup), "old program");
  EXPECT_EQ(Leftovers(Base.File("installed")),
            std::vector<std::string>{"Other.UPGRADED.20250101093000"});
  EXPECT_EQ(Spawned, (std::vector<std::vector<std::string>>{
                         {Installed, "-a", "b c", "upgraded=" + Source}}));
  EXPECT_TRUE(Mailer->Sent.empty());
  EXPECT_EQ(Shown, 0);
}

TEST_F(UpgradeOnStartupTest, MissingTargetAndEmptyStartParameters) {
  std::filesystem::remove(Installed);
  EXPECT_TRUE(Check({"install=" + Installed, "startparams="}));
  EXPECT_EQ(ReadTestFile(Installed), "new program");
  EXPECT_EQ(TestFileMode(Installed), 0755u);
  EXPECT_FALSE(std::filesystem::exists(Base.File("new/Halyard.bak")));
  EXPECT_EQ(Spawned,
            (std::vector<std::vector<std::string>>{{Installed, "upgraded=" + Source}}));
}

TEST_F(UpgradeOnStartupTest, ServiceIsStartedUnderItsUnitNameOrListedWhenRunning) {
  EXPECT_TRUE(Check({"install=" + Installed, "instservice=My Service"}));
  EXPECT_EQ(StartedServices, std::vector<std::string>{"My_Service"});
  EXPECT_TRUE(Spawned.empty());

  RunningServices.insert("My_Service");
  StartedServices.clear();
  TUpgradeOnStartupLogic logic(Environment({"install=" + Installed, "instservice=My Service"}));
  logic.TargetFileName = Installed;
  logic.SourceFileName = Source;
  logic.SetState(ssReadyForUpgrade);
  logic.TryUpgrade();
  EXPECT_EQ(logic.State(), ssFinished);
  ASSERT_EQ(logic.Problems().Count(), 1);
  EXPECT_EQ(logic.Problems()[0], "Unable to to start service \"My_Service\"");
  EXPECT_EQ(Log->CallsWith(2, "Unable to to start service").size(), 1u);
  EXPECT_EQ(Log->CallsWith(2, "Unable to to start service")[0].Value, "My_Service");
  EXPECT_TRUE(StartedServices.empty());
}

TEST_F(UpgradeOnStartupTest, TwoFailuresMailTheAdministratorsAndTheDisplayRetriesOnTheEleventhTick) {
  Base.Write("installed/UpgradeID.txt", "Release caf\xE9");
  std::vector<int> countdown;
  int attempts = 0;
  bool succeeded = false;
  OnShown = [&](TUpgradeOnStartupLogic& logic) {
    EXPECT_EQ(logic.State(), ssWaitForRetry);
    logic.OnNotifyRetrySoon = [&](TUpgradeOnStartupLogic&, int seconds) {
      countdown.push_back(seconds);
    };
    logic.OnTryAgainEvent = [](TUpgradeOnStartupLogic& l) { l.TryAgain(); };
    logic.OnBeforeUpgradeAttempt = [&](TUpgradeOnStartupLogic&) { ++attempts; };
    logic.OnUpgradeAttemptSuccessful = [&](TUpgradeOnStartupLogic&) { succeeded = true; };
    for (int tick = 1; tick <= 10; ++tick) logic.HandleElapsedTime(1000);
    EXPECT_EQ(attempts, 0);
    DisarmIoFault();
    logic.HandleElapsedTime(1000);
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(succeeded);
  };
  // The disk fails every write until the display's attempt.
  ArmIoFault(1, true);
  EXPECT_TRUE(Check({"install=" + Installed, "NameSpaceID=FAC"}));
  DisarmIoFault();

  EXPECT_EQ(Pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(5000)});
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(countdown, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(ReadTestFile(Installed), "new program");
  ASSERT_EQ(Mailer->Sent.size(), 2u);
  const std::string failure = Mailer->Sent[0];
  EXPECT_EQ(failure.rfind("Facility: FAC\r\nError trying to install new version: \r\n", 0), 0u)
      << failure;
  EXPECT_NE(failure.find("\r\n\r\nRelease caf\xC3\xA9|"), std::string::npos) << failure;
  EXPECT_NE(failure.find("|Upgrade problems - Target=" + Installed + ", Source=FAC|none|text|"),
            std::string::npos);
  EXPECT_EQ(Mailer->Sent[1],
            "Facility:FAC\r\nIgnore the previous warning, the upgrade has since been successful"
            "\r\nRelease caf\xC3\xA9||Upgrade success - Target=" + Installed +
                ", Source=FAC|none|text|");
}

TEST_F(UpgradeOnStartupTest, AnExceptionEscapingTheCheckGivesANormalStart) {
  Mailer->Fail = true;
  ArmIoFault(1, true);
  EXPECT_FALSE(Check({"install=" + Installed}));
  DisarmIoFault();
  EXPECT_EQ(ReadTestFile(Installed), "old program");
  EXPECT_EQ(Shown, 0);
}

TEST_F(UpgradeOnStartupTest, ClosingIsRefusedWhileUpgradingAndStartsTheInstalledProgramOtherwise) {
  TUpgradeOnStartupLogic logic(
      Environment({"install=" + Installed, "startparams=" + JoinStartParams({"-x"})}));
  logic.TargetFileName = Installed;
  logic.SourceFileName = Source;
  logic.SetState(ssUpgrading);
  EXPECT_FALSE(logic.CloseQuery());
  EXPECT_TRUE(Spawned.empty());
  logic.SetState(ssWaitForRetry);
  EXPECT_TRUE(logic.CloseQuery());
  EXPECT_EQ(Spawned, (std::vector<std::vector<std::string>>{{Installed, "-x"}}));
  ExpectRaisesPrefix<EAssertionFailed>([&] { logic.TryUpgrade(); }, "Assertion failure");
}

// What another hand may do to the new program's name once the changeover has opened it.
struct TSourceSwap {
  const char* Name;
  std::function<void(const std::string& source, const std::string& other)> Swap;
};

const TSourceSwap kSourceSwaps[] = {
    {"another file renamed over it",
     [](const std::string& source, const std::string& other) {
       std::filesystem::rename(other, source);
     }},
    {"a link to another file",
     [](const std::string& source, const std::string& other) {
       std::filesystem::remove(source);
       std::filesystem::create_symlink(other, source);
     }},
    {"removed", [](const std::string& source, const std::string&) {
       std::filesystem::remove(source);
     }},
};

// The first attempt fails; before the retry the name of the new program is made to lead
// elsewhere. The retry installs, and the restart runs, the bytes opened at the start.
TEST_F(UpgradeOnStartupTest, EveryAttemptCopiesTheFileOpenedAtTheStartWhateverItsNameHoldsLater) {
  for (const TSourceSwap& swap : kSourceSwaps) {
    SCOPED_TRACE(swap.Name);
    Base.Write("new/Halyard", "new program");
    Base.Write("installed/Halyard", "old program");
    const std::string other = Base.Write("other", "another program");
    Spawned.clear();
    Pauses.clear();
    std::string started;
    SetUpgradeProcessHooks({[&](const TSpawnRequest& request) {
                              Spawned.push_back(request.Arguments);
                              if (request.ProgramFile >= 0)
                                started = ReadTestFile("/proc/self/fd/" +
                                                       std::to_string(request.ProgramFile));
                            },
                            nullptr, nullptr, nullptr});
    ArmIoFault(1, true);
    TUpgradeOnStartupEnvironment environment = Environment({"install=" + Installed});
    environment.Sleep = [&](std::chrono::milliseconds pause) {
      Pauses.push_back(pause);
      DisarmIoFault();
      swap.Swap(Source, other);
    };
    EXPECT_TRUE(TUpgradeOnStartupLogic::CheckUpgradeNow(nullptr, std::move(environment)));
    DisarmIoFault();

    EXPECT_EQ(Pauses.size(), 1u) << "the first attempt was to fail";
    EXPECT_EQ(ReadTestFile(Installed), "new program");
    EXPECT_EQ(Spawned, (std::vector<std::vector<std::string>>{{Installed, "upgraded=" + Source}}));
    EXPECT_EQ(started, "new program");
    std::filesystem::remove(Source);
    std::filesystem::remove(other);
  }
}

// Once the new program is in place, its name is given to another program: the restart, started
// for real, runs the file that was written.
TEST_F(UpgradeOnStartupTest, TheRestartRunsTheFileInstalledWhateverHoldsItsNameByThen) {
  const std::string marker = Base.File("started");
  Base.Write("new/Halyard", "#!/bin/sh\necho installed > '" + marker + "'\n");
  ::chmod(Installed.c_str(), 0755);
  const std::string other = Base.Write("other", "#!/bin/sh\necho other > '" + marker + "'\n");
  ::chmod(other.c_str(), 0755);
  SetUpgradeProcessHooks({[&](const TSpawnRequest& request) {
                            Spawned.push_back(request.Arguments);
                            TChildProcess child(request);
                            EXPECT_EQ(child.Wait(10000), TWaitOutcome::Ended);
                          },
                          nullptr, nullptr, nullptr});
  TUpgradeOnStartupLogic logic(Environment({"install=" + Installed}));
  logic.TargetFileName = Installed;
  logic.SourceFileName = Source;
  ASSERT_TRUE(logic.InstallNewVersion());
  std::filesystem::rename(other, Installed);

  ASSERT_TRUE(logic.ExecuteApplication(true));
  ASSERT_EQ(Spawned.size(), 1u);
  EXPECT_EQ(ReadTestFile(marker), "installed\n");
}

TEST_F(UpgradeOnStartupTest, UpgradeIDIsReadAsWindows1252OrReportedMissing) {
  EXPECT_EQ(TUpgradeOnStartupLogic::ReadUpgradeID(Base.File("new")),
            "**** Upgrade Identify file not found ***");
  std::filesystem::create_directories(Base.File("new/UpgradeID.txt"));
  EXPECT_EQ(TUpgradeOnStartupLogic::ReadUpgradeID(Base.File("new")),
            "**** Upgrade Identify file not found ***");
  Base.Write("installed/UpgradeID.txt", "\x93id\x94");
  EXPECT_EQ(TUpgradeOnStartupLogic::ReadUpgradeID(Base.File("installed")),
            "\xE2\x80\x9Cid\xE2\x80\x9D");
}

}  // namespace
}  // namespace halyard
