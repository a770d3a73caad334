// Halyard's entry point: registers the framework's services, starts the framework, serves the
// command line and stops the framework again.
#include <QApplication>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Halyard/HalyardCommandLine.h"
#include "Halyard/HalyardDesktopEntries.h"
#include "Halyard/HalyardDesktopShortcuts.h"
#include "Halyard/HalyardDisplay.h"
#include "Halyard/HalyardInstallServices.h"
#include "Halyard/HalyardSingleInstance.h"
#include "Halyard/HalyardStartup.h"
#include "Halyard/HalyardTrayApplication.h"
#include "Halyard/HalyardUpgradeService.h"
#include "capture/RegisterCapture.h"
#include "cds/RegisterCDS.h"
#include "collections/RegisterCollections.h"
#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "config/RegisterConfig.h"
#include "config_ui/ClientConfigFrames.h"
#include "config_ui/RegisterConfigUI.h"
#include "dialogs_ui/RegisterDialogsUI.h"
#include "editing/RegisterEditing.h"
#include "spelling/RegisterSpelling.h"
#include "editing_ui/QtMimeDataSource.h"
#include "connection/ClientObj.h"
#include "convert/RegisterConvert.h"
#include "connection/ConnectionManager.h"
#include "connection/HL7HTTPClient.h"
#include "connection/ServerKinds.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/CheckCompilerInterfaceRefCountSemantics.h"
#include "core/RegisterCore.h"
#include "encrypt/ebEncrypt.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebHaltHandler.h"
#include "core/ebLogIntf.h"
#include "core/ebRegistrar.h"
#include "ebobj/RegisterEbobj.h"
#include "ebobj/SignalProcessReport.h"
#include "ebobj/ebBusyIndicator.h"
#include "ebobj/StartupChecks.h"
#include "ebobj/ebClientFramework.h"
#include "ebobj/ebMadExceptLogger.h"
#include "email/EMailSender.h"
#include "history/HL7EHREdit.h"
#include "history_ui/RegisterHistoryUI.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/ThreadReportTBR.h"
#include "hl7/metadata/ProductIdentity.h"
#include "hl7db/RegisterHL7DB.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "hl7server/RegisterHL7Server.h"
#include "routing/RoutingServices.h"
#include "hl7xml/RegisterHL7XML.h"
#include "html/RegisterHTML.h"
#include "pit/RegisterPIT.h"
#include "html_ui/RegisterHTMLUI.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "routing/RoutingExceptions.h"
#include "rtf_ui/RTFLayout.h"
#include "json/RegisterJSON.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "Ldap/RegisterLdap.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIEncryptionEngine.h"
#include "PKI/RegisterPKI.h"
#include "PKI_ui/PKIConfigFrames.h"
#include "PKI_ui/PKIDialogs.h"
#include "XML/RegisterXML.h"
#include "logging/RegisterLogging.h"
#include "login/RegisterLogin.h"
#include "login_ui/RegisterLoginUI.h"
#include "parsers/RegisterParsers.h"
#include "platform/RegisterPlatform.h"
#include "platform/DeliveryReportShortcuts.h"
#include "platform/InstallServices.h"
#include "platform/HalyardTasks.h"
#include "rtti/RttiXMLForm.h"
#include "history_ui/fraFamilyRelative.h"
#include "terminology_ui/RegisterTerminologyUI.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/FArchetypeView.h"
#include "shell_ui/AboutBoxes.h"
#include "platform/Paths.h"
#include "platform/ebMM.h"
#include "security/RegisterSecurity.h"
#include "security/UserSubsystemIntf.h"
#include "gello_ui/RegisterGelloUI.h"
#include "shell_ui/RegisterShellUI.h"
#include "shell_ui/UNotifications.h"
#include "snmp/ebInetMib1.h"
#include "store/RegisterStore.h"
#include "terminology/RegisterTerminology.h"
#include "ui/RegisterUI.h"
#include "ui/VCLUtilUI.h"
#include "ui/ebApplication.h"
#include "ui/ebCrashReportUI.h"
#include "ui/ebDialogs.h"
#include "ui/ebMainThreadDispatcher.h"
#include "ui/ebHTMLHelp.h"
#include "upgrade/InstallBookkeeping.h"
#include "vmr/ebGelloVMR.h"
#include "util/RegisterUtil.h"
#include "util/ebCmdLine.h"
#include "wlt/RegisterWlt.h"

using namespace halyard;

namespace {

void RegisterServices() {
  RegisterCodeSiteInit();
  RegisterCore();
  RegisterPlatform();
  RegisterUtil();
  RegisterCollections();
  RegisterLogging();
  RegisterStore();
  RegisterEbobj();
  RegisterParsers();
  RegisterJSON();
  RegisterHL7();
  // The thread manager's report (the process status window's client list) as a table response.
  InstallThreadReportTBR();
  // The patient paths ask whether this is the application server.
  InstallProductIdentityAnswer();
  RegisterXML();
  RegisterConfig();
  RegisterHL7DB();
  RegisterHL7XML();
  RegisterWlt();
  RegisterEncryptionManager();
  RegisterSecurity();
  // The log-in kinds "RUNTIME" and "PGP" the framework's security asks for; their dialogs come
  // with the application shell (RegisterLoginUI), which makes the windows.
  RegisterLogin();
  RegisterInetMib();
  // The HTTPS client pool is made at start-up and its proxy settings applied at its first use.
  RegisterHTTPSClientPool();
  RegisterHL7HTTPClient();
  // Servers are made from the shared store's definitions; the reachability caches and races stop
  // their threads at shut-down.
  InstallConnectionManager();
  RegisterServerKinds();
  RegisterServerReachability();
  RegisterLdap();
  RegisterPKI();
  // The engines of the PKI kinds register with the encryption manager at start-up.
  RegisterPKIEncryptionEngines();
  // Administrative notices and reports (the PKI's warnings among them) go through the queued
  // e-mail sender, released at shut-down.
  RegisterEMailSender();
  // The HL7 registrar ("IHL7Registrar" under "FULL"), the stored-procedure client, the
  // configuration-section calls of the remoteable string lists, the provider cache's start-up
  // and the HL7 look-up tables.
  RegisterHL7Client();
  // The virtual-file registry loads at start-up (procedure 90 "HL7VirtualFiles").
  RegisterVirtualFiles();
  // The print receiver the tray form starts on its first tick (the print target server's maker).
  RegisterCapture();
  // The shared null objects of server-side processing, released at shut-down.
  RegisterHL7Server();
  // Routing connections, their monitors' shut-down and the remote routing factory.
  RegisterRouting();
  RegisterRoutingServices();
  // The page text layer's exception classes.
  RegisterHTML();
  // HL7 to PIT conversion behind routing's converter seam, and the known result kinds' layouts.
  RegisterPIT();
  // The HTML engine draws pages as pictures and the observation rows' ECG charts.
  RegisterHTMLView();
  // RTF display segments are shown as the formatted text the conversions make of them.
  RegisterConvert();
  // The decorator classes by name and the outgoing-message modifier factory, made at start-up
  // (procedure 99 "HL7OutgoingMessageModify") and released at shut-down.
  RegisterModifiers();
  // Look-ups that wait for the server show the wait cursor.
  SetBusyIndicator(AutoWaitCursor);
  // The help viewer fetches its pages from the server through the HL7 client.
  SetGetUnspecifiedData([](const std::string& url, TStream& out, std::string& contentType,
                           THL7MessageType messageType) {
    TebHL7Client client;
    client.GetUnspecifiedData(url, out, contentType, messageType);
  });
  // The user-interface services and the message box; RTF is laid out (and the pages' RTF panels
  // measured) by Qt from here on.
  RegisterUI();
  RegisterLoginUI();
  // "-cap_shortcut", "-killrunning" and "-uninstall" reach the delivery-report shortcuts.
  InstallDeliveryReportShortcuts();
  RegisterRTFUI();
  RegisterHTMLUI();
  // The configuration editor is the framework's "IEditConfig"; the PKI's pages are made by class
  // name when its key set-up opens them.
  RegisterConfigUI();
  // The editors and look-up dialogs behind the controls' and pages' seams.
  RegisterDialogsUI();
  // The order preview sends its orders on the shell's sending thread.
  RegisterShellUI();
  // GELLO debugging asked for by the archetypes' rules runs in the development environment.
  RegisterGelloUI();
  // The clipboard the editing model imports letters from, and its staff-record editor.
  RegisterEditingUI();
  RegisterEditing();
  // The editing model's patient record is the virtual medical record; then the GELLO start-up,
  // so that the rules of forms and of the editing model compile without the GELLO IDE.
  HL7_v2_VMR_V1::RegisterVMR();
  RegisterCDS();
  // The report and test code catalogue behind the editing model, the registrar and order entry.
  RegisterTerminology();
  // The SNOMED CT pick-lists behind the forms' fragment chooser.
  RegisterTerminologyUI();
  // The archetype editor's panels and the archetype authors' tools (the SNOMED browser's
  // "HL7 to ADL"); the archetype viewer's About is the program's About box.
  RegisterArchetypeUI();
  SetArchetypeAboutBoxRunner([](QWidget* parent) { ShowAboutBox(parent); });
  // The family-history editor's rows, made by class name in control grids.
  RegisterHistoryUI();
  // The patient's clinical-history object the editing model makes for its patient.
  RegisterHistory();
  // The upgrade task and the start-up changeover, and how the upgrade starts and ends programs.
  RegisterHalyardUpgradeService();
  RegisterSpelling();
  RegisterPKIConfigFrames();
  RegisterClientFrameClasses();
  // Status reports, a second copy's commands and the look-ups' replies reach the windows on the
  // main thread through Qt's event loop.
  InstallQtMainThreadDispatcher();
  // Offscreen nobody could answer a box: the texts go to stderr instead.
  if (!PlatformShowsMessageBoxes(QGuiApplication::platformName().toStdString())) {
    SetMessageBoxPresenter(nullptr);
    SetCaptionedMessageBoxPresenter(nullptr);
    SetInputQueryPresenter(nullptr);
    return;
  }
  // The token wait ("Please Insert PKI Token now" or send without a signature) and the
  // pass-phrase prompt of signing.
  RegisterPKIDialogs();
  // Work that runs away from the main thread while it serves its loop (signing a batch) may ask
  // for a box: it is shown on the main thread, the worker waiting until it is closed.
  SetMessageBoxPresenter([](TMsgDlgType kind, const std::string& text) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
      ShowModalMessageBox(kind, text);
      return;
    }
    QMetaObject::invokeMethod(
        application, [kind, &text] { ShowModalMessageBox(kind, text); },
        Qt::BlockingQueuedConnection);
  });
  SetCaptionedMessageBoxPresenter(
      [](TMsgDlgType kind, const std::string& caption, const std::string& text) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() == application->thread()) {
          ShowModalMessageBox(kind, caption, text);
          return;
        }
        QMetaObject::invokeMethod(
            application, [kind, &caption, &text] { ShowModalMessageBox(kind, caption, text); },
            Qt::BlockingQueuedConnection);
      });
}

// Makes the process's application object on the session's display, or offscreen when there is
// none or it cannot be opened, so that the one-shot switches run without a display.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  const std::string platform = ChooseQtPlatform(
      std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (!platform.empty()) ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  QCoreApplication::setApplicationName(QStringLiteral("Halyard"));
  return std::make_unique<TebApplication>(argc, argv);
}

// The actions of the program block. The upgrade and the delivery-report shortcuts are reached
// through the seams their subsystems install; without them the upgrade logs that none is
// installed and the shortcuts do nothing.
class THalyardProgramActions : public IHalyardStartActions {
 public:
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
  void PostShutdownToRunningInstance() override {
    PostShutdownToHalyardCopy(HalyardInstanceName(), ExecutableName());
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
    FInstance = TakeOverHalyardName(
        HalyardInstanceName(), ExecutableName(),
        [this](const std::string& command) { return ServeHalyardCommand(command, FTarget); },
        HalyardTakeOverWaitMs(std::getenv(kHalyardTakeOverWaitVariable)));
    return FInstance != nullptr;
  }
  void ReportStillRunning() override {
    ShowMessageBox(TMsgDlgType::mtError, kHalyardStillRunningText);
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
      FTarget.Attach(&application);
      result = QApplication::exec();
      FTarget.Attach(nullptr);
    }
    // The notifications' link to the session bus goes while the application object still lives.
    ReleaseNotificationManager();
    return result;
  }

 private:
  THalyardStartingTarget FTarget;
  std::unique_ptr<TLocalCommandListener> FInstance;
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
    RegisterServices();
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
    THalyardProgramActions actions;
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
  return exitCode;
}
