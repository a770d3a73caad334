// Halyard's entry point: registers the framework's services, starts the framework, serves the
// command line and stops the framework again.
#include <QApplication>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "Halyard/HalyardCommandLine.h"
#include "Halyard/HalyardDesktopEntries.h"
#include "Halyard/HalyardDesktopShortcuts.h"
#include "Halyard/HalyardDisplay.h"
#include "Halyard/HalyardInstallServices.h"
#include "Halyard/HalyardServices.h"
#include "Halyard/HalyardSingleInstance.h"
#include "Halyard/HalyardStartup.h"
#include "Halyard/HalyardTrayApplication.h"
#include "Halyard/HalyardUpgradeService.h"
#include "PKI/PKIGlobal.h"
#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "config_ui/ClientConfigFrames.h"
#include "connection/ConnectionManager.h"
#include "core/ApplicationEnd.h"
#include "core/CheckCompilerInterfaceRefCountSemantics.h"
#include "core/StoreNotices.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebHaltHandler.h"
#include "core/ebLogIntf.h"
#include "core/ebRegistrar.h"
#include "ebobj/SignalProcessReport.h"
#include "ebobj/StartupChecks.h"
#include "ebobj/ebClientFramework.h"
#include "ebobj/ebMadExceptLogger.h"
#include "email/EMailSender.h"
#include "gello_ui/RegisterGelloUI.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "logging/RegisterLogging.h"
#include "platform/DeliveryReportShortcuts.h"
#include "platform/HalyardTasks.h"
#include "platform/InstallServices.h"
#include "platform/Paths.h"
#include "platform/ebMM.h"
#include "rtti/forms/RttiXMLForm.h"
#include "security/UserSubsystemIntf.h"
#include "shell_ui/UNotifications.h"
#include "ui/ebApplication.h"
#include "ui/ebCrashReportUI.h"
#include "ui/ebDialogs.h"
#include "upgrade/InstallBookkeeping.h"
#include "util/ebCmdLine.h"

using namespace halyard;

namespace {

// Makes the process's application object on the session's display, or offscreen when there is
// none or it cannot be opened, so that the one-shot switches run without a display.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  const std::string platform = ChooseQtPlatform(
      std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (!platform.empty()) ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  QCoreApplication::setApplicationName(QStringLiteral("Halyard"));
  return std::make_unique<TebApplication>(argc, argv);
}

// The copy's hold on its name: the commands' target and the listener that serves it. It outlives
// the program block and every thread of the program, so that another start asking this copy to
// stop while it ends is answered "ends" and finds the name held until the process is done.
struct THalyardInstanceHold {
  THalyardStartingTarget Target;
  std::unique_ptr<TLocalCommandListener> Listener;
};

// The actions of the program block. The upgrade and the delivery-report shortcuts are reached
// through the seams their subsystems install; without them the upgrade logs that none is
// installed and the shortcuts do nothing.
class THalyardProgramActions : public IHalyardStartActions {
 public:
  explicit THalyardProgramActions(THalyardInstanceHold& instance) : FInstance(instance) {}
  void RunUpgradeTask() override {
    DiscoverTolvanesAndTryUpgrade([] { return FrameworkConfig()->UpgradeConfig()->GetEnabled(); },
                                  CmdLineParams(), *Framework()->Log());
  }
  void AddExplorerVerb() override { AddExplorerContextMenu(ExecutablePath()); }
  void RemoveExplorerVerb() override { RemoveExplorerContextMenu(); }
  bool ForwardPDFToRunningInstance(const std::string& path) override {
    return ForwardPDFOrReport(HalyardInstanceName(), ExecutableName(), path);
  }
  void LogForwardingFailure(const Exception& e) override {
    Framework()->Log()->SendException(e, "IsPDFCommandSwitchHandled", true);
  }
  void InitialiseApplication(const std::string&) override {}
  void RunTaskSwitch(THalyardTaskSwitch task) override {
    try {
      auto tasks = CreateXdgHalyardTasks(ExecutablePath());
      switch (task) {
        case THalyardTaskSwitch::InstallStartInAllSessions:
          tasks->InstallStartInAllUserSessions();
          break;
        case THalyardTaskSwitch::StartInAllSessions:
          tasks->StartInAllUserSessions();
          break;
        case THalyardTaskSwitch::InstallUpdate:
          tasks->InstallUpdateTask();
          break;
        case THalyardTaskSwitch::UninstallStartInAllSessions:
          tasks->UninstallStartInAllUserSessions();
          break;
        case THalyardTaskSwitch::UninstallUpdate:
          tasks->UninstallUpdateTask();
          break;
      }
    } catch (const Exception& e) {
      Framework()->Log()->SendException(e, "RunTaskSwitch", false);
    }
  }
  THalyardStopAnswer PostShutdownToRunningInstance() override {
    return PostShutdownToHalyardCopy(HalyardInstanceName(), ExecutableName());
  }
  // The installer's list sits beside the installed program (UninstallListPath()).
  void RunUninstallCleanup() override {
    CleanUpUninstalledFiles(UninstallListPath(), *Framework()->Log());
  }
  void DeleteShortcuts() override { DeleteDeliveryReportShortcuts(); }
  void ProcessCapShortcut(const std::string& code) override {
    ProcessDeliveryReportCapShortcut(code);
  }
  bool CheckUpgradeNow() override { return UpgradeTakesOverAtStartup(*Framework()->Log()); }
  bool TakeOverFromRunningInstance() override {
    // Commands wait for the tray application; until it runs, this copy refuses documents and
    // keeps a shutdown.
    THalyardStartingTarget& target = FInstance.Target;
    FInstance.Listener = TakeOverHalyardName(
        HalyardInstanceName(), ExecutableName(),
        [&target](const std::string& command) { return ServeHalyardCommand(command, target); },
        HalyardTakeOverWaitMs(std::getenv(kHalyardTakeOverWaitVariable)));
    return FInstance.Listener != nullptr;
  }
  void ReportStillRunning() override {
    ShowMessageBox(TMsgDlgType::mtError, kHalyardStillRunningText);
  }
  void ReportCommandFailed(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    Framework()->Log()->SendString(llError, text, CmdLineParams().front());
  }
  int RunTrayApplication(const std::string& pdf) override {
    std::printf("Halyard started; data folder %s\n", Framework()->Base_Directory().c_str());
    std::fflush(stdout);
    QApplication::setQuitOnLastWindowClosed(false);
    int result = 0;
    {
      THalyardTrayApplication application(QSystemTrayIcon::isSystemTrayAvailable());
      // The client's pages join the editor once the tray form exists, before any editor opens.
      RegisterClientConfigurationFrames(Framework());
      // Opened once the loop runs, as a second copy's document is.
      if (!pdf.empty()) application.OpenPDF(pdf);
      // A shutdown asked for while the program started is posted now and ends the loop at once.
      FInstance.Target.Attach(&application);
      result = QApplication::exec();
      // Whatever ended the loop, the program is ending now.
      MarkApplicationEnding();
      FInstance.Target.Attach(nullptr);
    }
    // The notifications' link to the session bus goes while the application object still lives;
    // the stores' notices after it have nowhere to go.
    SetStoreNoticePresenter(nullptr);
    ReleaseNotificationManager();
    return result;
  }

 private:
  THalyardInstanceHold& FInstance;
};

void Finish() {
  // The debug window closes while the application object still lives (on a failed start).
  UnregisterGelloUI();
  UnregisterHL7Client();
  SetEMailSenderAccessor(nullptr);
  ReleaseEMailSender();
  ReleaseUserSubsystem();
  ReleasePKIGlobals();
  ReleaseConnectionManager();
  StopMadExceptLogger();
  FinalizeSignalProcessReport();
  UnregisterLogging();
  FinalizeFramework();
  FinalizeRegistrar();
}

}  // namespace

int main(int argc, char** argv) {
  SetCmdLineParams(argc, argv);
  int exitCode = 0;
  ApplyMemoryManagerSwitches(ParseMemoryManagerSwitches(CmdLineParams()));
  // Released last, after the application object and every thread of the program.
  THalyardInstanceHold instance;
  std::unique_ptr<QApplication> application;
  try {
    // "-signalprocessreport_pid=" asks a running copy for a state report and ends this process.
    TSignalProcessReport::SignalEventAndExit();
    CheckTargetSwitch();
    CheckCompilerInterfaceRefCountSemantics();
    InstallCrashReportHandlers();
    StartMadExceptLogger();
    application = MakeApplication(argc, argv);
    InstallCrashReportInformationBox();
    InstallCrashReportWindow();
    RegisterHalyardServices();
    // A profile that cannot be written would fail deep in the settings stores ("attempt to
    // write a readonly database"): the folder is named here, with what to do.
    if (const std::optional<TUnwritableFolder> unwritable =
            FirstUnwritableFolder({ClientDataFolder(), ConfigHome()})) {
      const std::string text = UnwritableFolderText(*unwritable);
      std::fprintf(stderr, "Halyard could not start: %s\n", text.c_str());
      ShowMessageBox(TMsgDlgType::mtError, text);
      Finish();
      return 1;
    }
    StartFramework();
    std::string dataFolder = Framework()->Base_Directory();
    EnsureLogFolder(dataFolder + "LOG");
    // From here on crash reports go to the log folder.
    SetFatalReportFolder(dataFolder + "LOG");
    InstallCrashReportHandlers();
    // Started once the log runs, so that a listener that cannot be made is logged.
    InitializeSignalProcessReport();
    // Copies of received documents a killed run left in the temporary folder hold patient data.
    RemoveStaleFullHTMLFiles();
    Framework()->Log()->SendString(llNone, "Halyard", "framework started in %s", {dataFolder});
    // The namespace the class-model files are written in is the practice's setting.
    SetModelNamespaceHost(FrameworkConfig()->GeneralConfig()->GetModelNamespaceHost());
    // The files the program carries for its folder are put in place ("installdlls" does only
    // that and ends).
    if (RunStartupResourceInstallers(CmdLineParams()) == TStartupInstall::InstalledOnly) {
      StopFramework();
      Finish();
      return 0;
    }
    THalyardProgramActions actions(instance);
    exitCode = RunHalyardProgramBlock(CmdLineParams(), actions);
    LogFinalizationBacktrace();
    // The debug window goes while the framework still runs (Finish would do it after).
    UnregisterGelloUI();
    StopFramework();
    std::printf("Halyard stopped\n");
  } catch (const Exception& e) {
    std::fprintf(stderr, "Halyard could not start: %s: %s\n", e.ClassName().c_str(), e.what());
    Finish();
    return 1;
  }
  Finish();
  application.reset();
  instance.Listener.reset();
  return exitCode;
}
