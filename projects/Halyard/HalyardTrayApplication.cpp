// The tray application's two windows and the commands of a second copy.
#include "Halyard/HalyardTrayApplication.h"

#include <QProcess>

#include "Halyard/FHalyardMain.h"
#include "Halyard/HalyardClinicalDoors.h"
#include "Halyard/HalyardDesktopShortcuts.h"
#include "Halyard/HalyardEnvironment.h"
#include "config/ConfigObjects.h"
#include "config/HeartbeatConfig.h"
#include "core/ApplicationEnd.h"
#include "logging/ebStatusManager.h"
#include "platform/Paths.h"
#include "shell_ui/TrayFormPresenter.h"
#include "shell_ui/frmLogo.h"
#include "ui/ebApplication.h"

namespace halyard {

THalyardTrayApplication::THalyardTrayApplication(bool trayAvailable, int stopQuestionMs)
    : FTrayAvailable(trayAvailable),
      FStopQuestionMs(stopQuestionMs),
      FDispatcher(CreateMainThreadDispatcher()) {
  TTrayFormHost host;
  host.CreateMainWindow = [this]() -> ITrayMainWindow* { return CreateMainWindow(); };
  host.SetupEnvironment = [] { SetupHalyardEnvironment(); };
  host.StartDesktopShortcuts = [this] {
    if (!FShortcuts) FShortcuts = TTolvaneDesktopShortcuts::GenerateShortcuts();
  };
  host.StartOwnCopy = [](std::string& reason) {
    QProcess process;
    process.setProgram(QString::fromStdString(ExecutablePath()));
    qint64 pid = 0;
    if (process.startDetached(&pid)) return static_cast<int>(pid);
    reason = process.errorString().toStdString();
    return 0;
  };
  FTrayForm = std::make_unique<TfrmMain>(std::move(host));
}

THalyardTrayApplication::~THalyardTrayApplication() {
  // Requests whose question never ran (the program was ending by another road) are answered.
  {
    std::lock_guard<std::mutex> guard(FRepliesLock);
    for (const THalyardStopReply& reply : FReplies) reply.Give(true);
  }
  // The main window goes first, then the tray form, which stops the print receiver.
  FMainWindow.reset();
  FShortcuts.reset();
  FTrayForm.reset();
}

TfrmHalyard* THalyardTrayApplication::CreateMainWindow() {
  if (FMainWindow) return FMainWindow.get();
  TMainWindowHost host;
  host.TrayAvailable = FTrayAvailable;
  host.ScheduleUpgrades = true;
  host.ClearExtracting = [this] { FTrayForm->ClearExtracting(); };
  host.ResetSearchString = [this] { FTrayForm->Presenter().ResetSearchString(); };
  host.Restart = [this] { return FTrayForm->Presenter().AppRestart(); };
  host.ConfigurationEdited = [this] {
    FTrayForm->Presenter().SetSearchString(
        FrameworkConfig()->CaptureMessage()->GetHalyardSearchString());
  };
  FMainWindow = std::make_unique<TfrmHalyard>(std::move(host));
  InstallClinicalDoors(*FMainWindow);
  if (!FTrayAvailable) FMainWindow->ShowWindow(false);
  FMainWindow->NotifyWhenNoServerConfigured();
  return FMainWindow.get();
}

void THalyardTrayApplication::Shutdown(THalyardStopReply reply) {
  {
    std::lock_guard<std::mutex> guard(FRepliesLock);
    FReplies.push_back(reply);
  }
  FDispatcher->Post([this, reply] {
    // Asked over the program's own windows, as its Shutdown asks; the other start is answered
    // once the person has answered. A program already ending asks nothing.
    const bool ends = ApplicationEnding() || !FMainWindow ||
                      FMainWindow->ConfirmShutdownWithin(FStopQuestionMs);
    if (!ends) {
      reply.Give(false);
      return;
    }
    AllowTrayFormClose();
    // Marked ending before the answer goes, so that the records' Yes holds from then on.
    EndApplication();
    reply.Give(true);
  });
}

bool THalyardTrayApplication::OpenPDF(const std::string& path) {
  FDispatcher->Post([this, path] { FTrayForm->LaunchFromPDF(path); });
  return true;
}

}  // namespace halyard
