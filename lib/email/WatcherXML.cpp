/*
 * Builds an XML server report and mails it as an administration message. The constructor writes
 * the frame, with the server's identity and an empty node named after the report; callers fill
 * that node through TargetNode and AddException, and Send encodes the document as it then stands.
 * The identity comes from a replaceable source shared by the whole process behind a lock or, when
 * none is set, from ReadReportIdentity, which asks the registrar and the storage afresh.
 */
#include "email/WatcherXML.h"

#include <array>
#include <mutex>

#include "XML/XMLLite.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "core/Exception.h"
#include "core/Guid.h"
#include "core/ebAppClusterID.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/IZDLGen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "util/ebGUIDText.h"

namespace halyard {
namespace {

// Indexed by the number of the registrar's server type, so the order of the names must follow that
// enumeration.
constexpr std::array<const char*, 9> kServerTypeNames = {
    "stPractice", "stDistribution", "stStaff",        "stBackup",   "stRouting",
    "stRegistration", "stGateway",  "stIntermediary", "stHistory"};

// A static inside a function is created on first use, so a call made during another file's static
// initialization finds it ready. Source relies on the same.
std::mutex& SourceLock() {
  static std::mutex lock;
  return lock;
}
TReportIdentitySource& Source() {
  static TReportIdentitySource source;
  return source;
}

class TWatcherXML : public TebInterfacedObject, public virtual IWatcherXML {
 public:
  TWatcherXML(const std::string& reportName, bool isError, TReportUrgency urgency);

  TXMLDoc& NativeXML() override { return FDocument; }
  void AddException(TXMLNode& node, const std::string& location, const Exception& e) override;
  std::string asXML() override { return FDocument.EncodeString(xfReadable); }
  TXMLNode& TargetNode() override { return *FTargetNode; }
  void Send() override;

 private:
  TXMLDoc FDocument;
  // Points to a node of FDocument and is not deleted here; it is null until the last line of the
  // constructor.
  TXMLNode* FTargetNode = nullptr;
};

TWatcherXML::TWatcherXML(const std::string& reportName, bool isError, TReportUrgency urgency) {
  TReportIdentitySource source;
  {
    std::lock_guard<std::mutex> guard(SourceLock());
    // Copied under the lock but called after its release, so a slow source blocks no other thread
    // and one that calls SetReportIdentitySource does not deadlock.
    source = Source();
  }
  const TReportIdentity identity = source ? source() : ReadReportIdentity();

  FDocument.SetEncodingString("UTF-8");
  FDocument.SetXMLFormat(xfReadable);
  TXMLNode* root = FDocument.Root();
  root->SetName("serverReport");
  root->AttributeAdd("runTime", NowAsHL7TS(5, true));
  root->AttributeAdd("urgency", ReportUrgencyName(urgency));
  root->AttributeAdd("reportName", reportName);
  root->AttributeAdd("isError", isError ? "True" : "False");
  root->AttributeAdd("id", NewGUIDText());

  TXMLNode* server = root->NodeNew("serverID");
  server->AttributeAdd("namespaceID", identity.NamespaceID);
  server->AttributeAdd("universalID", identity.UniversalID);
  server->AttributeAdd("universalIDType", identity.UniversalIDType);

  TXMLNode* params = root->NodeNew("serverParams");
  // The flag decides, not the text: a host that was read as empty still gives an attribute, and a
  // missing attribute means that it was not read.
  if (identity.HostRead) params->AttributeAdd("host", identity.Host);
  if (identity.PortRead) params->AttributeAdd("port", identity.Port);
  if (!identity.ZDLError.empty()) params->AttributeAdd("errorObtainingMyServerZDL", identity.ZDLError);
  params->AttributeAdd("serverType", identity.ServerType);
  params->AttributeAdd("appClusterId", identity.AppClusterId);
  params->AttributeAdd("database", identity.Database);
  params->AttributeAdd("country", identity.Country);

  // The name becomes an element name here, so it has to be a valid XML name, without spaces for
  // example.
  FTargetNode = root->NodeNew(reportName);
}

void TWatcherXML::AddException(TXMLNode& node, const std::string& location, const Exception& e) {
  TXMLNode* entry = node.NodeNew("exception");
  entry->AttributeAdd("classname", e.ClassName());
  entry->NodeNew("location")->SetValueAsString(location);
  entry->NodeNew("message")->SetValueAsString(e.Message());
}

void TWatcherXML::Send() {
  // Looked up at the time of sending, so a report can be built before a sender is installed.
  TRef<IEMailSender> sender = EMailSender();
  if (!sender) throw EQDException("No e-mail sender is installed");
  sender->SendAdminMessage("Automated XML Send", asXML(), "XML Admin Message", nullptr, true, "");
}

}  // namespace

std::string ReportUrgencyName(TReportUrgency urgency) {
  switch (urgency) {
    case TReportUrgency::reRoutine: return "reRoutine";
    case TReportUrgency::reAlert: return "reAlert";
    case TReportUrgency::reError: return "reError";
    case TReportUrgency::reCritical: return "reCritical";
    case TReportUrgency::rePanic: return "rePanic";
  }
  // A value outside the cases above counts as routine.
  return "reRoutine";
}

// Only the server description is read under the try. Its failure is recorded in ZDLError and the
// report can still be built, while an exception from the facility, the server type or the storage
// reaches the caller.
TReportIdentity ReadReportIdentity() {
  TReportIdentity identity;
  TRef<IHL7HD> facility = HL7RegistrarServices()->MyAssigningFacility();
  identity.NamespaceID = facility->GetNameSpaceID();
  identity.UniversalID = facility->GetUniversalID();
  identity.UniversalIDType = facility->GetUniversalIDType();

  TRef<IHL7RegistrarCalls> registrar = HL7RegistrarCalls();
  try {
    // No server description yet: nothing to report about it.
    if (TRef<IZDL> zdl = registrar->MyServerZDL()) {
      TRef<IHL7SCD> first = zdl->GetServer_Config(0);
      identity.Host = first->GetHost();
      // Set directly after its value, so that when GetPort raises, the host is still reported
      // beside the error.
      identity.HostRead = true;
      identity.Port = first->GetPort();
      identity.PortRead = true;
    }
  } catch (const Exception& e) {
    identity.ZDLError = e.Message();
  }
  const auto type = static_cast<std::size_t>(registrar->ServerType());
  // The unsigned cast turns a negative number into a huge one, so a single comparison covers both
  // ends of the table.
  identity.ServerType = type < kServerTypeNames.size() ? kServerTypeNames[type] : "stPractice";
  identity.AppClusterId = GUIDToString(AppClusterID());
  TRef<IebStorage> store = Framework()->GlobalStorage();
  identity.Database = store->ReadString("DATABASE", "PATH", "");
  identity.Country = store->ReadString("EDITING_DEFAULTS", "COUNTRY_ISO3166_1", "");
  return identity;
}

// An empty function brings back ReadReportIdentity. Reports already built keep the identity they
// were given.
void SetReportIdentitySource(TReportIdentitySource source) {
  std::lock_guard<std::mutex> guard(SourceLock());
  Source() = std::move(source);
}

TRef<IWatcherXML> CreateWatcherXML(const std::string& reportName, bool isError,
                                   TReportUrgency urgency) {
  return MakeRef<TWatcherXML>(reportName, isError, urgency);
}

}  // namespace halyard
