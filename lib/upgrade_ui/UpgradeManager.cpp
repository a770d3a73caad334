// The upgrade manager's timers, states and questions; everything here runs on the main thread.
#include "upgrade_ui/UpgradeManager.h"

#include <QTimer>

#include <filesystem>

#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebObserverPattern.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStorageIntf.h"
#include "platform/ModuleVersion.h"
#include "upgrade/ProcessWalk.h"
#include "upgrade/UAutoUpgrade.h"
#include "upgrade/UpgradeStatus.h"

namespace halyard {
namespace {

// Drives an upgrade from check to changeover with three timers and the status events of one
// background client. A tick or a manual request starts a check; its status event either ends the
// attempt or leads to a download, and a finished download starts the pending timer, which offers
// the changeover. FUpdateDownloadingInProgress is set from the start of a check until the attempt
// ends and keeps a second one from starting. The check timer is stopped by its own tick, so the
// end of an attempt has to arm it again. Separately, a one-minute timer compares the executable's
// file time with the one seen at construction.
constexpr int kHour = 3600000;

std::unique_ptr<QTimer> MakeTimer(int interval, bool active) {
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(false);
  timer->setInterval(interval);
  if (active) timer->start();
  return timer;
}

TDateTime FileAge(const std::string& path) {
  try {
    return GetFileLastWriteTime(path);
  } catch (const Exception&) {
    // Zero stands for a file time that could not be read; CheckExecutableFile ignores it.
    return 0;
  }
}

}  // namespace

TUpgradeManager::TUpgradeManager(TComponent* owner, const std::string& executable)
    : TCustomStatusClient(owner),
      FCheckUpdatesTimer(MakeTimer(10000, false)),
      FCheckForNewExeUpdate(MakeTimer(60000, true)),
      FUpgradePendingTimer(MakeTimer(100, false)),
      FExecutable(executable.empty()
                      ? std::filesystem::read_symlink("/proc/self/exe").string()
                      : executable) {
  QObject::connect(FCheckUpdatesTimer.get(), &QTimer::timeout, FCheckUpdatesTimer.get(), [this] {
    // The timer repeats by itself, so it is stopped first; otherwise further ticks could arrive
    // while this check is still running.
    FCheckUpdatesTimer->stop();
    DoCheckUpdates();
  });
  QObject::connect(FUpgradePendingTimer.get(), &QTimer::timeout, FUpgradePendingTimer.get(),
                   [this] {
                     FUpgradePendingTimer->stop();
                     DoUpdatesPending();
                   });
  QObject::connect(FCheckForNewExeUpdate.get(), &QTimer::timeout, FCheckForNewExeUpdate.get(),
                   [this] { CheckExecutableFile(); });
  FEnabled = Config()->GetEnabled();
  // The baseline for CheckExecutableFile. It is never updated later, so it keeps describing the
  // file as it was when the manager was built.
  FCurrentVersionFileAge = FileAge(FExecutable);
  SetOnStatusChange([this](TObject*, int eventType, const std::string& text, int value, TObject*) {
    StatusChanged(eventType, text, value);
  });
  ApplyUpgradeConfig();
  // A change of any setting reaches the manager on the main thread.
  FDispatcher = CreateMainThreadDispatcher();
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> global = framework ? framework->GlobalStorage() : nullptr;
  if (TRef<IebObservers> observers = global ? global->GetObservers() : nullptr) {
    // Registered only now because ConfigChanged posts through FDispatcher, which must already
    // exist. The destructor removes the same function and pointer pair.
    observers->Add(TObserverEvent{&TUpgradeManager::ConfigChanged, this});
    FConfigObserverAttached = true;
  }
}

TUpgradeManager::~TUpgradeManager() {
  if (FConfigObserverAttached) {
    TRef<IFramework> framework = Framework();
    TRef<IebStorage> global = framework ? framework->GlobalStorage() : nullptr;
    if (TRef<IebObservers> observers = global ? global->GetObservers() : nullptr)
      observers->Remove(TObserverEvent{&TUpgradeManager::ConfigChanged, this});
  }
  SetActive(false);
}

// Gets the manager back from the untyped pointer given at registration. The work is posted rather
// than done here because a QTimer may only be started or stopped from its own thread.
void TUpgradeManager::ConfigChanged(void* self, TObject*) {
  auto* manager = static_cast<TUpgradeManager*>(self);
  manager->FDispatcher->Post([manager] { manager->ApplyUpgradeConfig(); });
}

TRef<IUpgradeConfig> TUpgradeManager::Config() {
  return FrameworkConfig()->UpgradeConfig();
}

bool TUpgradeManager::LoggedIn() {
  TRef<IFramework> framework = Framework();
  TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login && login->GetActive();
}

bool TUpgradeManager::IsRunningAsService() {
  const std::string parent = FParentName ? FParentName() : ParentProcessExeName();
  return SameText(parent, kServiceManagerProcess);
}

// Matters only until the first check is done; zero or less selects the configured frequency at
// once.
void TUpgradeManager::SetInitialWaitSecs(int value) {
  FInitialWaitSecs = value;
  SetCheckInterval();
}

void TUpgradeManager::SetServerToContact(THL7MessageType value) {
  FServerToContact = value;
  // A client that already exists is told directly; one created later receives the stored value in
  // GetAutoUpgrade.
  if (FAutoUpgrade) FAutoUpgrade->SetUseServerType(value);
}

void TUpgradeManager::SetEnabled(bool value) {
  // Setting the same value again must not restart the countdown of a running timer.
  if (value == FEnabled) return;
  FEnabled = value;
  if (value)
    ArmCheckTimer();
  else
    FCheckUpdatesTimer->stop();
}

// Until the first check the short initial wait applies, for example 10 seconds as 10000 ms;
// afterwards the configured hours do, for example 4 as 14400000 ms. Changing the interval does not
// start a stopped timer, but a running one begins its countdown anew.
void TUpgradeManager::SetCheckInterval() {
  if (!FInitialCheckDone && FInitialWaitSecs > 0)
    FCheckUpdatesTimer->setInterval(FInitialWaitSecs * 1000);
  else
    FCheckUpdatesTimer->setInterval(Config()->GetCheckFrequency() * kHour);
}

void TUpgradeManager::ArmCheckTimer() {
  if (Config()->GetEnabled())
    FCheckUpdatesTimer->start();
  else
    FCheckUpdatesTimer->stop();
  SetCheckInterval();
}

void TUpgradeManager::ApplyUpgradeConfig() {
  ArmCheckTimer();
  SetCheckInterval();
}

void TUpgradeManager::CheckExecutableFile() {
  const TDateTime age = FileAge(FExecutable);
  // An unreadable file, perhaps one just being replaced, is no sign of a new version. While the
  // time differs from the baseline, each tick raises the event again.
  if (age == 0 || age == FCurrentVersionFileAge) return;
  FRestartToUpgrade = true;
  if (FOnUpgradeRestartPendingEvent) FOnUpgradeRestartPendingEvent(*this);
}

// Creates the client on first use and keeps it, so a factory set after that has no effect.
TRef<IAutoUpgradeClient> TUpgradeManager::GetAutoUpgrade() {
  if (!FAutoUpgrade) {
    FAutoUpgrade = FClientFactory ? FClientFactory(FExecutable)
                                  : TRef<IAutoUpgradeClient>(MakeRef<TAutoUpgradeClient>(FExecutable));
    FAutoUpgrade->SetOnDownloadComplete([this](IAutoUpgradeClient&) { UpgradeDownloaded(); });
    FAutoUpgrade->SetUseServerType(FServerToContact);
  }
  return FAutoUpgrade;
}

void TUpgradeManager::DoCheckUpdates() {
  if (FCheckOnlyWhenAlreadyLoggedIn && !LoggedIn()) {
    // Nobody is logged in, so the tick is repeated after the same interval, and the initial check
    // still counts as not done.
    FCheckUpdatesTimer->start();
    return;
  }
  FInitialCheckDone = true;
  CheckForUpdatesNow(false, false);
  SetCheckInterval();
}

void TUpgradeManager::CheckForUpdatesNow(bool showDialog, bool loginIfNotLoggedIn) {
  FInitialCheckDone = true;
  // The flag also covers a running check and a changeover still waiting, not just the download
  // itself.
  if (FUpdateDownloadingInProgress) {
    UpgradeLogText(3, kCheckSkippedWhileDownloading, "");
    return;
  }
  if (loginIfNotLoggedIn && !FLoginNotNeeded && !LoggedIn()) {
    TRef<IFramework> framework = Framework();
    if (TRef<IebLogin> login = framework ? framework->Security() : nullptr) login->Login();
  }
  // Asked again after the login attempt, since the person may have cancelled it; the request then
  // ends without a message.
  if (!FLoginNotNeeded && !LoggedIn()) return;
  // A program started by the service manager has nobody to answer a dialog, so the wish to show
  // one is dropped here.
  FShowUpdateAvailableDialog = showDialog && !IsRunningAsService();
  FUpdateDownloadingInProgress = true;
  SetActive(true);
  UpgradeLogText(4, "Check for Updates", "starting background version check");
  // Set before the start so that a status event arriving during the call is already recognised as
  // the outcome of a check.
  FChecking = true;
  try {
    GetAutoUpgrade()->StartBackgroundVersionCheck();
  } catch (...) {
    // A check that could not start leaves no attempt under way.
    FChecking = false;
    Reset();
    throw;
  }
}

void TUpgradeManager::StatusChanged(int eventType, const std::string& text, int value) {
  if (eventType != kUpgradeStatusEvent) return;
  // Cleared before the outcome is handled, because UpgradeAvailable may set the client active
  // again for the download.
  SetActive(false);
  // The copy tells a failed check from a failed download; only the former is answered with a
  // dialog.
  const bool checking = FChecking;
  FChecking = false;
  switch (value) {
    case kUpgradeNone:
      UpgradeNotAvailable();
      break;
    case kUpgradeAvailable:
      UpgradeAvailable();
      break;
    case kUpgradeFailed:
      // A check the person asked for answers, whatever became of it.
      if (checking && FShowUpdateAvailableDialog) {
        FShowUpdateAvailableDialog = false;
        std::string cause = FAutoUpgrade ? FAutoUpgrade->LastCheckFailure() : std::string();
        // The client's own account of the failure is preferred, and the event's text serves when
        // there is none.
        if (cause.empty()) cause = text;
        const std::string message = Format(kCouldNotCheckForUpgrades, {cause});
        if (FDialogs.Failure)
          FDialogs.Failure(message);
        else if (FDialogs.Information)
          FDialogs.Information(message);
      }
      Reset();
      break;
    default:
      break;
  }
}

void TUpgradeManager::UpgradeAvailable() {
  const bool ask = FShowUpdateAvailableDialog || Config()->GetPromptUser();
  if (ask && !IsRunningAsService()) {
    // With no handler installed the question counts as declined, so nothing is downloaded.
    if (!FDialogs.AskToDownload || !FDialogs.AskToDownload(*this)) {
      FUpdateDownloadingInProgress = false;
      Reset();
      return;
    }
  }
  FUpdateDownloadingInProgress = true;
  SetActive(true);
  try {
    GetAutoUpgrade()->DownloadAsynch();
  } catch (...) {
    // The server refused once more: the attempt ends here, and the error is still reported.
    Reset();
    throw;
  }
}

void TUpgradeManager::UpgradeNotAvailable() {
  if (FShowUpdateAvailableDialog) {
    if (FDialogs.Information) FDialogs.Information(kNoUpdatesAvailable);
    FShowUpdateAvailableDialog = false;
  }
  ArmCheckTimer();
  FUpdateDownloadingInProgress = false;
}

// Stopping the pending timer also withdraws a downloaded version that was still waiting for its
// changeover.
void TUpgradeManager::Reset() {
  SetCheckInterval();
  FUpgradePendingTimer->stop();
  FUpdateDownloadingInProgress = false;
  ArmCheckTimer();
}

void TUpgradeManager::UpgradeDownloaded() {
  // The offer is made from a timer tick 100 ms later, not inside the client's completion callback.
  FUpgradePendingTimer->start();
  SetActive(false);
}

void TUpgradeManager::DoUpdatesPending() {
  if (FOnIsAppReadyForImmediateChangeover && !FOnIsAppReadyForImmediateChangeover(*this)) {
    // An application that is not ready is asked again every 100 ms, with the attempt still marked
    // as in progress.
    FUpgradePendingTimer->start();
    return;
  }
  // However the offer ends, the attempt is over; one that ends without a changeover arms the
  // scheduled checks again.
  bool changedOver = false;
  struct TEndOffer {
    TUpgradeManager& Manager;
    bool& ChangedOver;
    // Runs on every return below and also when an exception leaves the method, so no path can
    // leave the progress flag set.
    ~TEndOffer() {
      Manager.FUpdateDownloadingInProgress = false;
      if (!ChangedOver) Manager.Reset();
    }
  } endOffer{*this, changedOver};

  const bool ask = FOnShouldShowUpgradeChangoverRequest
                       ? FOnShouldShowUpgradeChangoverRequest(*this)
                       : false;
  // Stays true when no question is due, and also for a service, so the changeover then goes ahead
  // unasked.
  bool goAhead = true;
  if (ask || FShowUpdateAvailableDialog || Config()->GetPromptUser()) {
    if (!IsRunningAsService()) {
      const std::string text =
          "A new version of " + FAppTitle +
          " has been downloaded and is ready to be installed. \r\n\r\nClick OK to start using "
          "the latest version now!";
      // Without an Information handler there is no consent, and the changeover does not take
      // place.
      goAhead = FDialogs.Information && FDialogs.Information(text);
    }
  }
  if (!goAhead) return;
  if (FOnNotifyUpgradeChangeOver) {
    try {
      FOnNotifyUpgradeChangeOver(*this);
    } catch (...) {
      PassOnOutOfMemory();
      return;  // the window could not get ready: no changeover
    }
  }
  GetAutoUpgrade()->InitiateChangeoverAndTerminateApplication();
  // Reached only when the hand-over did not raise; if it raises, the flag is still false and the
  // destructor above resets the manager.
  changedOver = true;
}

}  // namespace halyard
