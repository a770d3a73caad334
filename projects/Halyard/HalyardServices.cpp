// The services the program registers before its framework starts: every library's classes,
// seams and start-up procedures that the program's windows need, in the order they build on one
// another. A library whose registration is left out here is missing from every window that
// makes its classes by name, so the start-up test checks the clinical windows' classes.
#include "Halyard/HalyardServices.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

#include <string>

#include "Halyard/HalyardDesktopShortcuts.h"
#include "Halyard/HalyardDisplay.h"
#include "Halyard/HalyardStaleTemporaries.h"
#include "Halyard/HalyardStartup.h"
#include "Halyard/HalyardUpgradeService.h"
#include "Ldap/RegisterLdap.h"
#include "PKI/PKIEncryptionEngine.h"
#include "PKI/RegisterPKI.h"
#include "PKI_ui/PKIConfigFrames.h"
#include "PKI_ui/PKIDialogs.h"
#include "XML/RegisterXML.h"
#include "archetype/RegisterArchetype.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/tools/FArchetypeView.h"
#include "capture/RegisterCapture.h"
#include "cds/RegisterCDS.h"
#include "collections/RegisterCollections.h"
#include "config/RegisterConfig.h"
#include "config_ui/ClientConfigFrames.h"
#include "config_ui/RegisterConfigUI.h"
#include "connection/ClientObj.h"
#include "connection/ConnectionManager.h"
#include "connection/HL7HTTPClient.h"
#include "connection/ServerKinds.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "convert/RegisterConvert.h"
#include "core/RegisterCore.h"
#include "core/StoreNotices.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "dialogs_ui/RegisterDialogsUI.h"
#include "ebobj/RegisterEbobj.h"
#include "ebobj/ebBusyIndicator.h"
#include "editing/RegisterEditing.h"
#include "editing_ui/QtMimeDataSource.h"
#include "email/EMailSender.h"
#include "encrypt/ebEncrypt.h"
#include "gello_ui/RegisterGelloUI.h"
#include "history/HL7EHREdit.h"
#include "history_ui/RegisterHistoryUI.h"
#include "hl7/RegisterHL7.h"
#include "hl7/metadata/ProductIdentity.h"
#include "hl7/model/ThreadReportTBR.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "hl7db/RegisterHL7DB.h"
#include "hl7server/RegisterHL7Server.h"
#include "hl7xml/RegisterHL7XML.h"
#include "html/RegisterHTML.h"
#include "html_ui/RegisterHTMLUI.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "json/RegisterJSON.h"
#include "logging/RegisterLogging.h"
#include "login/RegisterLogin.h"
#include "login_ui/RegisterLoginUI.h"
#include "medication_ui/RegisterMedicationUI.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "ocl/RegisterOCL.h"
#include "orders/RegisterOrders.h"
#include "parsers/RegisterParsers.h"
#include "pit/RegisterPIT.h"
#include "platform/DeliveryReportShortcuts.h"
#include "platform/RegisterPlatform.h"
#include "prescribing_ui/RegisterPrescribingUI.h"
#include "print/RegisterPrint.h"
#include "print_ui/RegisterPDFViewers.h"
#include "repository/RegisterRepository.h"
#include "routing/RoutingExceptions.h"
#include "routing/RoutingServices.h"
#include "rtf_ui/RTFLayout.h"
#include "security/RegisterSecurity.h"
#include "shell_ui/AboutBoxes.h"
#include "shell_ui/RegisterShellUI.h"
#include "shell_ui/UNotifications.h"
#include "snmp/ebInetMib1.h"
#include "spelling/RegisterSpelling.h"
#include "store/RegisterStore.h"
#include "tcp/RegisterTcp.h"
#include "terminology/RegisterTerminology.h"
#include "terminology_ui/RegisterTerminologyUI.h"
#include "ui/RegisterUI.h"
#include "ui/VCLUtilUI.h"
#include "ui/ebDialogs.h"
#include "ui/ebHTMLHelp.h"
#include "ui/ebMainThreadDispatcher.h"
#include "util/RegisterUtil.h"
#include "vmr/ebGelloVMR.h"
#include "wlt/RegisterWlt.h"

namespace halyard {

void RegisterHalyardServices() {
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
  RegisterTcp();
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
  // The data repository's pools and services, and the report shortcuts kept in it.
  RegisterRepository();
  // The print receiver the tray form starts on its first tick (the print target server's maker).
  RegisterCapture();
  // The shared null objects of server-side processing, released at shut-down.
  RegisterHL7Server();
  // Routing connections, their monitors' shut-down and the remote routing factory.
  RegisterRouting();
  RegisterRoutingServices();
  // The page text layer's exception classes.
  RegisterHTML();
  // Temporary PDFs, merge groups and the printers of the previews; the PDF view of "pdfview"
  // panels, the printer set-up and the report producer of the print previews.
  RegisterPrint();
  RegisterPDFViewers();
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
  RegisterOCL();
  HL7_v2_VMR_V1::RegisterVMR();
  RegisterCDS();
  // The report and test code catalogue behind the editing model, the registrar and order entry.
  RegisterTerminology();
  // The archetypes named by identifier come from the ADL folder and its server; order entry's
  // consent archetype.
  RegisterArchetype();
  // The order request data goes at shut-down.
  RegisterOrders();
  // The SNOMED CT pick-lists behind the forms' fragment chooser.
  RegisterTerminologyUI();
  // The archetype editor's panels and the archetype authors' tools (the SNOMED browser's
  // "HL7 to ADL"); the archetype viewer's About is the program's About box.
  RegisterArchetypeUI();
  SetArchetypeAboutBoxRunner([](QWidget* parent) { ShowAboutBox(parent); });
  // The family-history editor's rows, made by class name in control grids.
  RegisterHistoryUI();
  // The drug database's windows and the EHR edit form's medication lists (their rows made by
  // class name), then the prescription model, the writer and the script history.
  RegisterMedicationUI();
  RegisterPrescribingUI();
  // The patient's clinical-history object the editing model makes for its patient.
  RegisterHistory();
  // The upgrade task and the start-up changeover, and how the upgrade starts and ends programs.
  RegisterHalyardUpgradeService();
  // What writers killed in the last run left in the drug cache and the document folders.
  RegisterStaleTemporariesSweep();
  RegisterSpelling();
  RegisterPKIConfigFrames();
  RegisterClientFrameClasses();
  // Status reports, a second copy's commands and the look-ups' replies reach the windows on the
  // main thread through Qt's event loop.
  InstallQtMainThreadDispatcher();
  // A stored file set aside, or a store whose saves fail, is told in the notification area,
  // from whichever thread found it: the notification is posted on the main thread.
  SetStoreNoticePresenter(
      [](const std::string& name, const std::string& title, const std::string& text) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [name, title, text] {
              if (TRef<INotificationManager> notifications = GetNotificationManager())
                notifications->Add(name, title, text, nullptr);
            },
            Qt::QueuedConnection);
      });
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

}  // namespace halyard
