// Halyard's entry point. Until the application shell exists it answers the start-up switches,
// registers the framework's services, starts the framework and stops it again.
#include <cstdio>

#include "collections/RegisterCollections.h"
#include "config/RegisterConfig.h"
#include "connection/ClientObj.h"
#include "connection/ConnectionManager.h"
#include "connection/HL7HTTPClient.h"
#include "connection/ServerKinds.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/CheckCompilerInterfaceRefCountSemantics.h"
#include "core/RegisterCore.h"
#include "encrypt/ebEncrypt.h"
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
#include "hl7/RegisterHL7.h"
#include "hl7db/RegisterHL7DB.h"
#include "hl7client/HL7VirtualFiles.h"
#include "hl7client/StoredProcedureClient.h"
#include "hl7server/RegisterHL7Server.h"
#include "routing/RoutingServices.h"
#include "hl7xml/RegisterHL7XML.h"
#include "html/RegisterHTML.h"
#include "routing/RoutingExceptions.h"
#include "json/RegisterJSON.h"
#include "Ldap/RegisterLdap.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIEncryptionEngine.h"
#include "PKI/RegisterPKI.h"
#include "XML/RegisterXML.h"
#include "logging/RegisterLogging.h"
#include "login/RegisterLogin.h"
#include "parsers/RegisterParsers.h"
#include "platform/RegisterPlatform.h"
#include "platform/ebMM.h"
#include "security/RegisterSecurity.h"
#include "security/UserSubsystemIntf.h"
#include "snmp/ebInetMib1.h"
#include "store/RegisterStore.h"
#include "ui/VCLUtilUI.h"
#include "ui/ebHTMLHelp.h"
#include "util/RegisterUtil.h"
#include "util/ebCmdLine.h"
#include "wlt/RegisterWlt.h"

using namespace halyard;

namespace {

void RegisterServices() {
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
  // The shared null objects of server-side processing, released at shut-down.
  RegisterHL7Server();
  // Routing connections, their monitors' shut-down and the remote routing factory.
  RegisterRouting();
  RegisterRoutingServices();
  // The page text layer's exception classes.
  RegisterHTML();
  // Look-ups that wait for the server show the wait cursor.
  SetBusyIndicator(AutoWaitCursor);
  // The help viewer fetches its pages from the server through the HL7 client.
  SetGetUnspecifiedData([](const std::string& url, TStream& out, std::string& contentType,
                           THL7MessageType messageType) {
    TebHL7Client client;
    client.GetUnspecifiedData(url, out, contentType, messageType);
  });
}

void Finish() {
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
  ApplyMemoryManagerSwitches(ParseMemoryManagerSwitches(CmdLineParams()));
  try {
    // "-signalprocessreport_pid=" asks a running copy for a state report and ends this process.
    TSignalProcessReport::SignalEventAndExit();
    CheckTargetSwitch();
    CheckCompilerInterfaceRefCountSemantics();
    InstallCrashReportHandlers();
    StartMadExceptLogger();
    RegisterServices();
    StartFramework();
    std::string dataFolder = Framework()->Base_Directory();
    EnsureLogFolder(dataFolder + "LOG");
    // From here on crash reports go to the log folder.
    SetFatalReportFolder(dataFolder + "LOG");
    InstallCrashReportHandlers();
    // Started once the log runs, so that a listener that cannot be made is logged.
    InitializeSignalProcessReport();
    Framework()->Log()->SendString(llNone, "Halyard", "framework started in %s", {dataFolder});
    std::printf("Halyard started; data folder %s\n", dataFolder.c_str());
    StopFramework();
    std::printf("Halyard stopped\n");
  } catch (const Exception& e) {
    std::fprintf(stderr, "Halyard could not start: %s: %s\n", e.ClassName().c_str(), e.what());
    Finish();
    return 1;
  }
  Finish();
  return 0;
}
