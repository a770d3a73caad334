// The main window's upgrade manager: scheduled and manual checks through the background upgrade
// client, the question before a download and before the changeover, and the watch on the running
// executable's file that tells when the program should restart.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/DateUtils.h"
#include "ebobj/HL7MessageType.h"
#include "ui/ebStatusClient.h"

class QTimer;

namespace halyard {

class IAutoUpgradeClient;
class IMainThreadDispatcher;
class IUpgradeConfig;
class TModuleVersion;
class TUpgradeManager;

inline constexpr const char* kNoUpdatesAvailable = "No updates are available at this time.";
// A check a person asked for that failed, with its cause.
inline constexpr const char* kCouldNotCheckForUpgrades = "Could not check for upgrades: %s";
inline constexpr const char* kCheckSkippedWhileDownloading =
    "Check for Updates skipped as UpdateDownloadingInProgress flag set";

using TUpgradeManagerNotify = std::function<void(TUpgradeManager& sender)>;
using TUpgradeManagerQuestion = std::function<bool(TUpgradeManager& sender)>;

// How the manager speaks to the user; the program shows its dialogs, tests record.
struct TUpgradeManagerDialogs {
  // The "%APPNAME% Update" question before a download: true to download.
  std::function<bool(TUpgradeManager&)> AskToDownload;
  // An information box with an OK button; true when it was closed with OK.
  std::function<bool(const std::string& text)> Information;
  // A warning box with an OK button: a check the person asked for failed (Information when
  // none is set).
  std::function<void(const std::string& text)> Failure;
};

class TUpgradeManager : public TCustomStatusClient {
 public:
  // `executable` is the running program's file (empty: this process's).
  explicit TUpgradeManager(TComponent* owner = nullptr, const std::string& executable = "");
  ~TUpgradeManager() override;

  // The "Check for Upgrade" action: a check now, its outcome shown when `showDialog`.
  void CheckForUpdatesNow(bool showDialog, bool loginIfNotLoggedIn);
  // Ends an upgrade attempt and arms the scheduled checks again.
  void Reset();
  void UpgradeNotAvailable();

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool CheckOnlyWhenAlreadyLoggedIn() const { return FCheckOnlyWhenAlreadyLoggedIn; }
  void SetCheckOnlyWhenAlreadyLoggedIn(bool value) { FCheckOnlyWhenAlreadyLoggedIn = value; }
  int InitialWaitSecs() const { return FInitialWaitSecs; }
  void SetInitialWaitSecs(int value);
  bool LoginNotNeeded() const { return FLoginNotNeeded; }
  void SetLoginNotNeeded(bool value) { FLoginNotNeeded = value; }
  THL7MessageType ServerToContact() const { return FServerToContact; }
  void SetServerToContact(THL7MessageType value);
  bool RestartToUpgrade() const { return FRestartToUpgrade; }
  bool UpdateDownloadingInProgress() const { return FUpdateDownloadingInProgress; }

  void SetOnIsAppReadyForImmediateChangeover(TUpgradeManagerQuestion handler) {
    FOnIsAppReadyForImmediateChangeover = std::move(handler);
  }
  void SetOnNotifyUpgradeChangeOver(TUpgradeManagerNotify handler) {
    FOnNotifyUpgradeChangeOver = std::move(handler);
  }
  void SetOnShouldShowUpgradeChangoverRequest(TUpgradeManagerQuestion handler) {
    FOnShouldShowUpgradeChangoverRequest = std::move(handler);
  }
  void SetOnUpgradeRestartPendingEvent(TUpgradeManagerNotify handler) {
    FOnUpgradeRestartPendingEvent = std::move(handler);
  }

  // ---- Seams: the dialogs, the application's title, the client, the parent process's name.
  void SetDialogs(TUpgradeManagerDialogs dialogs) { FDialogs = std::move(dialogs); }
  const std::string& AppTitle() const { return FAppTitle; }
  void SetAppTitle(const std::string& value) { FAppTitle = value; }
  void SetClientFactory(std::function<TRef<IAutoUpgradeClient>(const std::string&)> factory) {
    FClientFactory = std::move(factory);
  }
  void SetParentProcessName(std::function<std::string()> name) { FParentName = std::move(name); }

  // The timers, for tests and the main window's status.
  QTimer& CheckUpdatesTimer() { return *FCheckUpdatesTimer; }
  QTimer& UpgradePendingTimer() { return *FUpgradePendingTimer; }
  QTimer& CheckForNewExeUpdate() { return *FCheckForNewExeUpdate; }
  // The settings may have changed: the check timer follows them.
  void ApplyUpgradeConfig();
  // The executable watch's tick (every minute).
  void CheckExecutableFile();
  bool IsRunningAsService();

 private:
  TRef<IAutoUpgradeClient> GetAutoUpgrade();
  TRef<IUpgradeConfig> Config();
  bool LoggedIn();
  void SetCheckInterval();
  void ArmCheckTimer();
  void DoCheckUpdates();
  void DoUpdatesPending();
  void StatusChanged(int eventType, const std::string& text, int value);
  void UpgradeAvailable();
  void UpgradeDownloaded();
  static void ConfigChanged(void* self, TObject* sender);

  std::unique_ptr<QTimer> FCheckUpdatesTimer;
  std::unique_ptr<QTimer> FCheckForNewExeUpdate;
  std::unique_ptr<QTimer> FUpgradePendingTimer;
  TRef<IAutoUpgradeClient> FAutoUpgrade;
  bool FEnabled = false;
  bool FCheckOnlyWhenAlreadyLoggedIn = false;
  bool FConfigObserverAttached = false;
  std::string FExecutable;
  TDateTime FCurrentVersionFileAge = 0;
  bool FInitialCheckDone = false;
  int FInitialWaitSecs = 10;
  bool FLoginNotNeeded = false;
  TUpgradeManagerQuestion FOnIsAppReadyForImmediateChangeover;
  TUpgradeManagerNotify FOnNotifyUpgradeChangeOver;
  bool FShowUpdateAvailableDialog = false;
  // A version check is under way (its status event has not come yet).
  bool FChecking = false;
  bool FUpdateDownloadingInProgress = false;
  TUpgradeManagerQuestion FOnShouldShowUpgradeChangoverRequest;
  TUpgradeManagerNotify FOnUpgradeRestartPendingEvent;
  bool FRestartToUpgrade = false;
  THL7MessageType FServerToContact = THL7MessageType::mtORU_W;
  TUpgradeManagerDialogs FDialogs;
  std::string FAppTitle = "Halyard";
  std::function<TRef<IAutoUpgradeClient>(const std::string&)> FClientFactory;
  std::function<std::string()> FParentName;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
};

}  // namespace halyard
