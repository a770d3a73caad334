// The upgrade manager with a fake upgrade client and recording dialogs (offscreen): the check
// timer's intervals, manual and scheduled checks, the questions as the settings and the user's
// request say, the changeover offer repeated until the window is ready, the executable watch, a
// settings change re-arming the timer, and an attempt that always ends; and the update question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "core/ebFrame.h"
#include "core/ebHaltHandler.h"
#include "core/ebStatusIntf.h"
#include "logging/ebStatusManager.h"
#include "platform/ModuleVersion.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/ebMainThreadDispatcher.h"
#include "upgrade/UAutoUpgrade.h"
#include "upgrade/UpgradeStatus.h"
#include "upgrade_ui/UpgradeManager.h"
#include "upgrade_ui/frmAutoUpgrade.h"

namespace halyard {
namespace {

// Answers each step with the status event a test scripts.
class TFakeUpgradeClient : public TebInterfacedObject, public virtual IAutoUpgradeClient {
 public:
  int CheckAnswer = kUpgradeNone;
  bool DownloadRaises = false;
  bool ChangeoverRaises = false;
  int Checks = 0;
  int Downloads = 0;
  int Changeovers = 0;

  std::string LocalUpgradeTarget() override { return "/opt/halyard/HALYARD"; }
  void DownloadAsynch() override {
    ++Downloads;
    if (DownloadRaises) throw Exception("server refused");
    if (FComplete) FComplete(*this);
  }
  std::string LocalUpgradeTempFile() override { return "/tmp/HALYARD.upgrade"; }
  TUpgradeNotify OnDownloadComplete() override { return FComplete; }
  THL7MessageType UseServerType() override { return FType; }
  void InitiateChangeoverAndTerminateApplication() override {
    ++Changeovers;
    if (ChangeoverRaises) throw Exception("installer did not start");
  }
  bool IsNewVersionAvailable() override { return CheckAnswer == kUpgradeAvailable; }
  void SetLocalUpgradeTarget(const std::string&) override {}
  void SetLocalUpgradeTempFile(const std::string&) override {}
  void SetOnDownloadComplete(TUpgradeNotify value) override { FComplete = std::move(value); }
  void SetUseServerType(THL7MessageType value) override { FType = value; }
  void StartBackgroundVersionCheck() override {
    ++Checks;
    FFailure = CheckAnswer == kUpgradeFailed ? FailureText : "";
    Framework()->StatusManager()->TriggerStatusEvent(kUpgradeStatusEvent, "answer", CheckAnswer,
                                                     nullptr);
  }
  std::string LastCheckFailure() override { return FFailure; }
  void SetLastCheckFailure(const std::string& value) override { FFailure = value; }
  std::string FailureText = "Unable to reach the server";

 private:
  TUpgradeNotify FComplete;
  THL7MessageType FType = THL7MessageType::mtORU_R;
  std::string FFailure;
};

class TUpgradeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallQtMainThreadDispatcher();
    // The reports of the failures the tests provoke stay in the test's folder.
    SetFatalReportFolder(Folder.Path());
  }
  void TearDown() override {
    FManager.reset();
    ReleaseFrameworkConfig();
    SetMainThreadDispatcherFactory(nullptr);
    SetFatalReportFolder("");
  }

  TUpgradeManager& Manager() {
    if (!FManager) {
      FManager = std::make_unique<TUpgradeManager>(nullptr, Executable);
      FManager->SetClientFactory([this](const std::string&) { return TRef<IAutoUpgradeClient>(Client); });
      FManager->SetParentProcessName([this] { return Parent; });
      FManager->SetDialogs(
          {[this](TUpgradeManager&) {
             Asked.push_back("download");
             return AnswerDownload;
           },
           [this](const std::string& text) {
             Asked.push_back(text);
             return AnswerInformation;
           },
           [this](const std::string& text) { Asked.push_back("failure: " + text); }});
      FManager->SetAppTitle("Halyard");
      FManager->SetLoginNotNeeded(true);
    }
    return *FManager;
  }

  // Runs the main thread's queued work (status events, posted calls) for a moment.
  static void Pump() {
    for (int round = 0; round < 20; ++round) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QCoreApplication::sendPostedEvents();
    }
  }

  void Flush() { Pump(); }

  TRef<IUpgradeConfig> Config() { return FrameworkConfig()->UpgradeConfig(); }

  TUiFramework UiFramework{[] { RegisterStatusManagerClasses(); }};
  ScopedFolder Folder{"upgrade-manager"};
  std::string Executable = Folder.Write("HALYARD", "#!/bin/sh\n");
  TRef<TFakeUpgradeClient> Client = MakeRef<TFakeUpgradeClient>();
  std::string Parent = "bash";
  bool AnswerDownload = true;
  bool AnswerInformation = true;
  std::vector<std::string> Asked;
  std::unique_ptr<TUpgradeManager> FManager;
};

TEST_F(TUpgradeManagerTest, TheCheckTimerWaitsFirstThenFollowsTheFrequency) {
  Config()->SetCheckFrequency(3);
  TUpgradeManager& manager = Manager();
  manager.SetInitialWaitSecs(60);
  EXPECT_EQ(manager.CheckUpdatesTimer().interval(), 60000);
  EXPECT_TRUE(manager.CheckUpdatesTimer().isActive());
  EXPECT_EQ(manager.CheckForNewExeUpdate().interval(), 60000);
  EXPECT_EQ(manager.UpgradePendingTimer().interval(), 100);
  manager.CheckForUpdatesNow(false, false);
  Flush();
  EXPECT_EQ(manager.CheckUpdatesTimer().interval(), 3 * 3600000);
  EXPECT_TRUE(manager.CheckUpdatesTimer().isActive());
  EXPECT_FALSE(manager.UpdateDownloadingInProgress());
}

TEST_F(TUpgradeManagerTest, DisabledTimerStillAllowsAManualCheck) {
  Config()->SetEnabled(false);
  TUpgradeManager& manager = Manager();
  EXPECT_FALSE(manager.CheckUpdatesTimer().isActive());
  manager.CheckForUpdatesNow(true, true);
  Flush();
  EXPECT_EQ(Client->Checks, 1);
  EXPECT_EQ(Asked, std::vector<std::string>{"No updates are available at this time."});
  EXPECT_FALSE(manager.CheckUpdatesTimer().isActive());
  Config()->SetEnabled(true);
}

TEST_F(TUpgradeManagerTest, AManualCheckWhileDownloadingIsSkipped) {
  Client->CheckAnswer = kUpgradeAvailable;
  AnswerInformation = false;
  TUpgradeManager& manager = Manager();
  manager.SetOnIsAppReadyForImmediateChangeover([](TUpgradeManager&) { return false; });
  manager.CheckForUpdatesNow(false, false);
  Flush();
  ASSERT_TRUE(manager.UpdateDownloadingInProgress());
  manager.CheckForUpdatesNow(true, true);
  EXPECT_EQ(Client->Checks, 1);
  EXPECT_TRUE(manager.UpdateDownloadingInProgress());
}

TEST_F(TUpgradeManagerTest, QuestionsAsTheSettingAndTheRequestSay) {
  struct Case {
    const char* Name;
    bool PromptUser;
    bool Manual;
    std::string Parent;
    std::vector<std::string> Asked;
  };
  const std::string ready =
      "A new version of Halyard has been downloaded and is ready to be installed. \r\n\r\nClick "
      "OK to start using the latest version now!";
  const Case cases[] = {
      {"scheduled, no prompting", false, false, "bash", {}},
      {"manual, no prompting", false, true, "bash", {"download", ready}},
      {"scheduled, prompting", true, false, "bash", {"download", ready}},
      {"manual, prompting", true, true, "bash", {"download", ready}},
      {"under the service manager", true, true, "systemd", {}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    FManager.reset();
    Asked.clear();
    Client = MakeRef<TFakeUpgradeClient>();
    Client->CheckAnswer = kUpgradeAvailable;
    Parent = testCase.Parent;
    Config()->SetPromptUser(testCase.PromptUser);
    TUpgradeManager& manager = Manager();
    manager.CheckForUpdatesNow(testCase.Manual, false);
    // The pending timer's tick is the offer.
    EXPECT_TRUE(WaitUntil(
        [&] {
          Pump();
          return Client->Changeovers == 1;
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(Asked, testCase.Asked);
    EXPECT_EQ(Client->Downloads, 1);
    EXPECT_EQ(Client->Changeovers, 1);
  }
  Config()->SetPromptUser(false);
}

TEST_F(TUpgradeManagerTest, DecliningKeepsTheSettingAndEndsTheAttempt) {
  Client->CheckAnswer = kUpgradeAvailable;
  AnswerDownload = false;
  Config()->SetPromptUser(true);
  TUpgradeManager& manager = Manager();
  manager.CheckForUpdatesNow(false, false);
  Flush();
  EXPECT_EQ(Client->Downloads, 0);
  EXPECT_FALSE(manager.UpdateDownloadingInProgress());
  EXPECT_TRUE(manager.CheckUpdatesTimer().isActive());
  EXPECT_TRUE(Config()->GetPromptUser());
  Config()->SetPromptUser(false);
}

TEST_F(TUpgradeManagerTest, TheOfferComesBackUntilTheWindowIsReady) {
  Client->CheckAnswer = kUpgradeAvailable;
  int asks = 0;
  TUpgradeManager& manager = Manager();
  manager.SetOnIsAppReadyForImmediateChangeover([&](TUpgradeManager&) { return ++asks >= 3; });
  manager.CheckForUpdatesNow(false, false);
  ASSERT_TRUE(WaitUntil(
      [&] {
        Pump();
        return Client->Changeovers == 1;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(asks, 3);
  EXPECT_FALSE(manager.UpdateDownloadingInProgress());
}

TEST_F(TUpgradeManagerTest, AnAttemptEndsWhateverFailsAndTheTimerIsArmedAgain) {
  struct Case {
    const char* Name;
    bool DownloadRaises;
    bool ChangeoverRaises;
    bool NotifyRaises;
  };
  const Case cases[] = {
      {"the server refuses the download", true, false, false},
      {"the installer does not start", false, true, false},
      {"the window cannot get ready", false, false, true},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    FManager.reset();
    Client = MakeRef<TFakeUpgradeClient>();
    Client->CheckAnswer = kUpgradeAvailable;
    Client->DownloadRaises = testCase.DownloadRaises;
    Client->ChangeoverRaises = testCase.ChangeoverRaises;
    TUpgradeManager& manager = Manager();
    if (testCase.NotifyRaises)
      manager.SetOnNotifyUpgradeChangeOver([](TUpgradeManager&) { throw Exception("busy"); });
    // An error that leaves the handler reaches the application's error report, a modal box.
    bool reported = false;
    const bool escapes = testCase.DownloadRaises || testCase.ChangeoverRaises;
    if (escapes)
      AnswerNextModal([&](QWidget& dialog) {
        reported = true;
        dialog.close();
      });
    manager.CheckForUpdatesNow(false, false);
    EXPECT_TRUE(WaitUntil(
        [&] {
          Pump();
          return !manager.UpdateDownloadingInProgress() &&
                 !manager.UpgradePendingTimer().isActive() && (!escapes || reported);
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(reported, escapes);
    EXPECT_FALSE(manager.UpdateDownloadingInProgress());
    EXPECT_TRUE(manager.CheckUpdatesTimer().isActive());
  }
}

// A check the person asked for answers whatever its outcome: no release, or why it could not
// check (the cause the check's thread left, else the event's own text); a scheduled check that
// fails says nothing. Either way the attempt ends and the scheduled checks are armed again.
TEST_F(TUpgradeManagerTest, AManualCheckSaysWhyItCouldNotCheck) {
  struct Case {
    const char* Name;
    int Answer;
    const char* FailureText;
    bool Manual;
    std::vector<std::string> Said;
  };
  const Case cases[] = {
      {"no release", kUpgradeNone, "", true, {kNoUpdatesAvailable}},
      {"the server refused",
       kUpgradeFailed,
       "Upgrade service unavailable",
       true,
       {"failure: Could not check for upgrades: Upgrade service unavailable"}},
      {"no cause left",
       kUpgradeFailed,
       "",
       true,
       {"failure: Could not check for upgrades: answer"}},
      {"a scheduled check", kUpgradeFailed, "Upgrade service unavailable", false, {}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    FManager.reset();
    Asked.clear();
    Client = MakeRef<TFakeUpgradeClient>();
    Client->CheckAnswer = testCase.Answer;
    Client->FailureText = testCase.FailureText;
    TUpgradeManager& manager = Manager();
    manager.CheckForUpdatesNow(testCase.Manual, testCase.Manual);
    EXPECT_TRUE(WaitUntil(
        [&] {
          Pump();
          return !manager.UpdateDownloadingInProgress();
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(Asked, testCase.Said);
    EXPECT_TRUE(manager.CheckUpdatesTimer().isActive());
  }
}

TEST_F(TUpgradeManagerTest, AReplacedExecutableAsksForARestartEveryMinute) {
  int restarts = 0;
  TUpgradeManager& manager = Manager();
  manager.SetOnUpgradeRestartPendingEvent([&](TUpgradeManager&) { ++restarts; });
  manager.CheckExecutableFile();
  EXPECT_EQ(restarts, 0);
  SetFileLastWriteTime(Executable, GetFileLastWriteTime(Executable) + 1.0);
  manager.CheckExecutableFile();
  manager.CheckExecutableFile();
  EXPECT_TRUE(manager.RestartToUpgrade());
  EXPECT_EQ(restarts, 2);
}

TEST_F(TUpgradeManagerTest, ASettingsChangeReArmsTheCheckTimer) {
  TUpgradeManager& manager = Manager();
  manager.CheckUpdatesTimer().stop();
  Framework()->GlobalStorage()->WriteString("ANY", "KEY", "changed");
  Framework()->GlobalStorage()->UpdateFile();
  Flush();
  EXPECT_TRUE(manager.CheckUpdatesTimer().isActive());
}

TEST_F(TUpgradeManagerTest, TheUpdateQuestionNamesTheProgramAndStoresItsChoiceOnYesOnly) {
  Config()->SetPromptUser(true);
  {
    TFrmAutoUpgrade form("Halyard");
    EXPECT_FALSE(form.AutoUpdateInFutureCheckbox->isChecked());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Halyard Update"));
    EXPECT_TRUE(form.Label1->text().startsWith(QStringLiteral("An updated version of Halyard is available.")));
    form.AutoUpdateInFutureCheckbox->setChecked(true);
    form.Button2->click();
    EXPECT_TRUE(Config()->GetPromptUser());
  }
  {
    TFrmAutoUpgrade form("Halyard");
    form.show();
    form.AutoUpdateInFutureCheckbox->setChecked(true);
    form.btnYes->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(Config()->GetPromptUser());
  }
}

// The boxes the program gives the manager show the server's words as text: tags as typed, and a
// picture reference never read.
TEST_F(TUpgradeManagerTest, TheUpgradeBoxesShowAServersTextAsText) {
  const std::string text =
      "Could not check for upgrades: <b>Licence expired</b> refused <img src=\"/dev/zero\">";
  const TUpgradeManagerDialogs dialogs = UpgradeManagerDialogs(nullptr);
  for (const bool failure : {false, true}) {
    SCOPED_TRACE(failure ? "failure" : "information");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    AnswerNextModal([&](QWidget& dialog) {
      auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      format = label->textFormat();
      shown = label->text();
      EXPECT_FALSE(dialog.grab().isNull());
      dynamic_cast<QDialog&>(dialog).accept();
    });
    if (failure)
      dialogs.Failure(text);
    else
      dialogs.Information(text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QString::fromStdString(text));
  }
}

// The answer of a check opens over the window that asked while it is shown; asked from the
// tray's menu with the main window hidden, it is no hidden window's.
TEST_F(TUpgradeManagerTest, TheAnswerOpensOverTheAskingWindowOnlyWhileItIsShown) {
  QWidget asker;
  asker.resize(400, 300);
  const TUpgradeManagerDialogs dialogs = UpgradeManagerDialogs(&asker);
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    asker.setVisible(shown);
    QWidget* owner = &asker;
    AnswerNextModal([&](QWidget& dialog) {
      owner = dialog.parentWidget();
      dynamic_cast<QDialog&>(dialog).accept();
    });
    dialogs.Information("No upgrade available");
    if (shown) {
      EXPECT_EQ(owner, &asker);
    } else {
      EXPECT_NE(owner, &asker);
    }
  }
}

}  // namespace
}  // namespace halyard
