// The remote connection factory.
#include "routing/RemoteConnectionFactory.h"

#include <mutex>
#include <utility>

#include "collections/HDValue.h"
#include "connection/HL7HTTPAdmin.h"
#include "core/SysUtils.h"
#include "core/ebStorageIntf.h"
#include "hl7/IQRDGen.h"
#include "hl7/types/HL7DateTime.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/DrugRecordsGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/IZDLGen.h"
#include "core/StringList.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "routing/ZDLConnection.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Keeps and consults the routing table through HL7 messages to a named server. Lookups and updates
// each build a fresh query or update object addressed to FServerName, while procedure calls share
// one message builder, which is cleared at the start of a call and holds the reply until the next.
// Registration instead opens a routing connection from a ZDL record and sends an admin query.
// Operations that cannot be done remotely raise an exception. One shared factory is created on
// first request under a lock and can be released again.
struct TSharedSlot {
  std::mutex Lock;
  TRef<TRemoteConnectionFactory> Factory;
};

// A local static is built on first use, and the language makes that safe between threads, so the
// slot does not depend on the start-up order of other globals.
TSharedSlot& Shared() {
  static TSharedSlot slot;
  return slot;
}

}  // namespace

TRemoteConnectionFactory::TRemoteConnectionFactory()
    : FMessageBuilder(std::make_unique<THL7SPRCreate>()), FServerName(kDefaultServerName) {}

TRemoteConnectionFactory::~TRemoteConnectionFactory() = default;

TRef<TRemoteConnectionFactory> TRemoteConnectionFactory::CreateForServerName(
    const std::string& serverName) {
  TRef<TRemoteConnectionFactory> factory = MakeRef<TRemoteConnectionFactory>();
  // Goes through the setter so that the message builder learns the name as well as the factory.
  factory->SetServerName(serverName);
  return factory;
}

void TRemoteConnectionFactory::SetServerName(const std::string& value) {
  // The name is held twice: queries and updates read FServerName, while procedure calls go out
  // through the builder. Setting one without the other would split the traffic between two
  // servers.
  FServerName = value;
  FMessageBuilder->SetServerName(value);
}

// ---- The seam

bool TRemoteConnectionFactory::ZDLForHD(const TRef<IHL7HD>& hd, const TRef<IInterface>&,
                                        bool checkMaster, TRef<IZDL>& zdl) {
  // The last argument leaves inactive records out of the search. When nothing matches, zdl is set
  // to null and the result is false, so an old value does not survive.
  zdl = SpecificZDL(hd, checkMaster, false);
  return static_cast<bool>(zdl);
}

TRef<IServerConnection> TRemoteConnectionFactory::CreateConnectionFromZDL(const TRef<IZDL>& zdl) {
  // The qualified name is needed: inside the class the member hides the free function of the same
  // name.
  return halyard::CreateConnectionFromZDL(this, zdl);
}

void TRemoteConnectionFactory::EnsureZDLKeyOnKeyring(const TRef<IZDL>& zdl) {
  halyard::EnsureZDLKeyOnKeyring(this, zdl);
}

void TRemoteConnectionFactory::RegisterWithServer(const TRef<IZDL>& zdl, bool forced) {
  // The outcome is dropped; a failure has already been logged and shown as status text there.
  TryRegisterWithServer(zdl, forced);
}

bool TRemoteConnectionFactory::TryRegisterWithServer(const TRef<IZDL>& zdl, bool forced) {
  try {
    TRef<IZDL> own = LocalServerSetup();
    TRef<IHL7HD> mine = own ? own->GetPractice_ID() : nullptr;
    // The local practice does not register with itself. False therefore means that no registration
    // took place, not necessarily that one failed.
    if (mine && zdl && SameHD(mine, zdl->GetPractice_ID())) return false;
    // A forced registration sends a fixed version in place of the local one. Without a local setup
    // record the version is empty.
    const std::string version =
        forced ? std::string(kForcedRegistrationVersion) : (own ? own->GetVersion_Number() : "");
    TRef<IRoutingConnection> connection = halyard::CreateConnectionFromZDL(this, zdl);
    // The identity parts are URL-encoded because a name may hold a blank or an ampersand, and the
    // latter would otherwise start a new parameter. A missing identity gives empty values, but the
    // parameters are still sent.
    const std::string query =
        "METHOD=OK_TO_SEND_ORU&UniversalID=" + URLEncode(mine ? mine->GetUniversalID() : "") +
        "&UniversalIDType=" + URLEncode(mine ? mine->GetUniversalIDType() : "") +
        "&NameSpaceID=" + URLEncode(mine ? mine->GetNameSpaceID() : "") + "&Version=" + version;
    // Only the exact answer OK counts as registered.
    return connection->SendAdminMessage(query, "") == "OK";
  } catch (const Exception& e) {
    // Reporting must not raise a new error from the handler, so framework, log, status manager and
    // zdl are each tested for null before use.
    TRef<IFramework> framework = Framework();
    if (TRef<IebLog> log = framework ? framework->Log() : nullptr)
      log->SendException(e, kRegisterLocation, true);
    if (TRef<IStatusManager> status = framework ? framework->StatusManager() : nullptr)
      status->SetStatusText(kErrorConnectingTo,
                            {zdl ? zdl->GetPractice_name() : std::string(), e.Message()}, 0);
    return false;
  }
}

// ---- Routing records

TRef<IZDL> TRemoteConnectionFactory::LocalServerSetup() {
  TMFQCreate query;
  query.SetServerName(FServerName);
  return query.GetRoutingConfig(kDefaultServerName);
}

// The unnamed flag is not consulted: the search asks FServerName and never goes on to the master.
TRef<IZDL> TRemoteConnectionFactory::SpecificZDL(const TRef<IHL7HD>& serverHD, bool,
                                                 bool retrieveInactiveZDL) {
  TMFQCreate query;
  query.SetServerName(FServerName);
  const std::int32_t index = query.GetSpecificServer(serverHD, FServerName, retrieveInactiveZDL);
  // A negative index means no match and gives null. Otherwise the segment is fetched from the
  // query's own decoder while the query is still in scope.
  return index < 0 ? nullptr : Supports<IZDL>(query.HL7Decoder().GetSegment(index));
}

void TRemoteConnectionFactory::SetLocalServerSetup(const TRef<IZDL>& value) {
  TMFNCreate update;
  update.SetServerName(FServerName);
  update.UpdateRoutingConfig(value, false, kDefaultServerName);
}

std::int32_t TRemoteConnectionFactory::SaveRoutingRecords(THL7Translator& translator) {
  TMFNCreate update;
  update.SetServerName(FServerName);
  try {
    update.UpdateZDLRoutingRecords(translator, kDefaultServerName);
  } catch (const EHL7Exception&) {
    // An HL7 error is turned into 0; other exceptions pass to the caller. The result is a success
    // flag, not the number of records saved.
    return 0;
  }
  return 1;
}

int TRemoteConnectionFactory::CopySegments(THL7Translator& source, const std::string& name,
                                           THL7Translator& target) {
  int copied = 0;
  for (std::int32_t i = 0; i < source.GetCount(); ++i) {
    // Compares the exact segment name and keeps the source order, duplicates included. With
    // segments MSH, ZDL, RDT, ZDL and the name ZDL, two are written and 2 is returned.
    if (source.GetSegmentName(i) != name) continue;
    target.WriteSegment(name, source.GetSegment(i), false, THL7Version::hl7v2_3_1);
    ++copied;
  }
  return copied;
}

// Appends to the target without clearing it, so a second call on the same target adds the records
// again.
void TRemoteConnectionFactory::LoadRoutingInformation(THL7Translator& target) {
  TMFQCreate query;
  query.SetServerName(FServerName);
  query.GetRoutingList(kDefaultServerName);
  CopySegments(query.HL7Decoder(), "ZDL", target);
}

void TRemoteConnectionFactory::LoadRoutingPracticesMinimalIdentifyingInformation(
    THL7Translator& target, TStatusFilter status) {
  TMFQCreate query;
  query.SetServerName(FServerName);
  query.GetRoutingListNames(kDefaultServerName, status);
  // The names come back as RDT rows rather than full ZDL records, so a caller has to look for that
  // segment in the target.
  CopySegments(query.HL7Decoder(), "RDT", target);
}

void TRemoteConnectionFactory::ServerUpTimeRecords(THL7Translator& target,
                                                   const std::string& checkDate) {
  TMFQCreate query;
  query.SetServerName(FServerName);
  query.GetServerUpTimeRecords(HL7TSToDateTime(checkDate), kDefaultServerName);
  CopySegments(query.HL7Decoder(), "ZSS", target);
}

TRef<IZDL> TRemoteConnectionFactory::RetrieveServerRoutingInfoFromMaster(
    const TRef<IHL7HD>& server) {
  const std::string master = MasterServerName();
  // An unset master is logged as an error and answered with null, the same result as a server the
  // master does not know.
  if (master.empty()) {
    TRef<IFramework> framework = Framework();
    if (TRef<IebLog> log = framework ? framework->Log() : nullptr)
      log->SendString(llError, kNoMasterServer, kNoMasterLocation);
    return nullptr;
  }
  THL7Combo query;
  query.AddMSH("MFQ", "M01");
  TRef<IQRD> qrd = query.AddQRD();
  TRef<IHL7CE> subject = qrd->getWhat_Subject_Filter(0);
  // Identifier, text and coding system carry the universal ID, name space and ID type of the
  // server sought. A null server sends them all empty.
  subject->SetIdentifier(server ? server->GetUniversalID() : std::string());
  subject->SetText(server ? server->GetNameSpaceID() : std::string());
  subject->SetNameOfCodingSystem(server ? server->GetUniversalIDType() : std::string());
  qrd->getWhat_Department_Data_Code(0)->SetIdentifier("SPECIFIC_SERVER");
  qrd->SetQuery_ID("SPECIFIC_SERVER");
  // Sent to the master, whereas the records found are saved below through FServerName.
  query.Execute(THL7MessageType::mtORU_W, master);
  THL7Translator& reply = query.HL7Decoder();
  // Starts at 1 because segment 0 is the message header.
  for (std::int32_t i = 1; i < reply.GetCount(); ++i) {
    if (reply.GetSegmentName(i) != "ZDL") continue;
    TRef<IZDL> zdl = Supports<IZDL>(reply.GetSegment(i));
    // Saves from the whole reply, not just the record returned. The result is ignored, so the
    // record reaches the caller even when an HL7 error prevented the save.
    SaveRoutingRecords(reply);
    return zdl;
  }
  return nullptr;
}

bool TRemoteConnectionFactory::ZDLForProviderID(const std::string& providerID, TRef<IZDL>& zdl,
                                                bool) {
  TMFQCreate query;
  query.SetServerName(FServerName);
  return query.GetZDLForXCNID(providerID, zdl, kDefaultServerName);
}

// ---- Remote calls

std::string TRemoteConnectionFactory::RemoteCall(
    const std::string& procedure, const std::vector<std::pair<std::string, std::string>>& params,
    bool* hasRow) {
  // Held in a variable to last until the function returns; as a mere temporary the indicator would
  // end before the call is sent.
  TRef<IInterface> busy = ShowBusyIndicator();
  // The builder is reused, so parameters and rows of the previous call must go first. This also
  // ends the life of any reply still being read from it.
  FMessageBuilder->Clear();
  FMessageBuilder->BuildSPRMessage("Z01", kRoutingInterface, procedure);
  for (const auto& [name, value] : params) FMessageBuilder->AddInputParam(name, value);
  FMessageBuilder->Execute(THL7MessageType::mtORU_W, kDefaultServerName);
  const bool row = FMessageBuilder->RDT_Count() > 0;
  // Set whether or not there is a row. It lets a caller tell an absent row from a row whose first
  // field is empty, as both return empty text.
  if (hasRow) *hasRow = row;
  if (!row) return {};
  TRef<IRDT> rdt = FMessageBuilder->GetRDT(0);
  return rdt ? rdt->GetField_Value(0) : std::string();
}

namespace {

// Text that is no boolean, including the empty answer of a call without a row, reads as false
// instead of raising.
bool LenientBool(const std::string& text) {
  bool value = false;
  return TryStrToBool(text, value) && value;
}

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

}  // namespace

bool TRemoteConnectionFactory::CheckForNewServers() {
  return LenientBool(RemoteCall("CheckForNewServers", {}));
}

bool TRemoteConnectionFactory::GetServerUptimeActive() {
  return LenientBool(RemoteCall("GetServerUptimeActive", {}));
}

void TRemoteConnectionFactory::SetServerUptimeActive(bool value) {
  // The answer is not read, so a reply without a row passes unnoticed; only an exception from the
  // call tells of a failure. The same holds for the other calls here that return nothing, except
  // the removal by HD.
  RemoteCall("SetServerUptimeActive", {{"Value", BoolText(value)}});
}

void TRemoteConnectionFactory::UpdateRoutingTable() {
  RemoteCall("UpdateRoutingTable", {});
}

void TRemoteConnectionFactory::RefreshSTFFromMaster() {
  RemoteCall("RefreshSTFFromMaster", {});
}

void TRemoteConnectionFactory::EnsureAllZDLKeysImportedInKeyring() {
  RemoteCall("EnsureAllZDLKeysImportedInKeyring", {});
}

std::int32_t TRemoteConnectionFactory::ImportSTFRecords(const std::string& hl7Message) {
  return StrToInt(RemoteCall("ImportSTFRecords", {{"Message", hl7Message}}));
}

void TRemoteConnectionFactory::RemovePracticeFromRouting(const std::string& keyName,
                                                         const std::string& atDate) {
  RemoteCall("RemovePracticeFromRouting", {{"PGPKeyName", keyName}, {"AtDate", atDate}});
}

void TRemoteConnectionFactory::ChangePracticeActiveState(bool newValue,
                                                         const std::string& keyName) {
  RemoteCall("ChangePracticeActiveState", {{"NewValue", BoolText(newValue)}, {"PGPKeyName", keyName}});
}

bool TRemoteConnectionFactory::SetupConnectionForProviders(const TStringList& providers) {
  bool hasRow = false;
  const std::string answer = RemoteCall("SetupConnectionForProviders",
                                        {{"AProviderlist", providers.Text()}}, &hasRow);
  // Checked before the conversion, so a missing row is reported as such and not as a bad boolean.
  HALYARD_ASSERT(hasRow, "No RDT in the reply");
  return StrToBool(answer);
}

bool TRemoteConnectionFactory::UpdateRoutingForSpecificProvider(const std::string& providerID,
                                                                THL7Translator& target) {
  RemoteCall("UpdateRoutingForSpecificProvider", {{"ProviderID", providerID}});
  // Reads the reply that RemoteCall left in the builder, so no other call may come between the two
  // lines. True means at least one ZDL segment was copied.
  return CopySegments(FMessageBuilder->HL7Decoder(), "ZDL", target) > 0;
}

void TRemoteConnectionFactory::RemovePracticeFromRoutingViaHD(const TRef<IHL7HD>& hd,
                                                              const std::string& atDate) {
  const std::string answer = RemoteCall("RemovePracticeFromRoutingViaHD",
                                        {{"NamespaceID", hd ? hd->GetNameSpaceID() : ""},
                                         {"UniversalID", hd ? hd->GetUniversalID() : ""},
                                         {"UniversalIDType", hd ? hd->GetUniversalIDType() : ""},
                                         {"AtDate", atDate}});
  // Two forms of success are accepted: the word OK, which is tested first because it is not a
  // boolean word, and a true boolean. A false one raises EHL7FailedMethod.
  if (answer == "OK") return;
  if (!StrToBool(answer))
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), kCallFailed);
}

// ---- What only a server can do

void TRemoteConnectionFactory::LoadPracticesWithResults() {
  // This and the four methods after it have no remote form and raise at once, without sending
  // anything.
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7AccessException>(),
                                    kLoadPracticesNotRemote);
}

void TRemoteConnectionFactory::OK_to_Send_ORU() {
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7AccessException>(),
                                    kOKToSendNotRemote);
}

void TRemoteConnectionFactory::CreateConnectionFromHD() {
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(),
                                    kCannotBeCalledRemotely);
}

void TRemoteConnectionFactory::CreateSpecialConnection() {
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(),
                                    kCannotBeCalledRemotely);
}

void TRemoteConnectionFactory::MasterIsProviderIDRoutable() {
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7MethodNotImplemented>(),
                                    kMasterRoutableNotImplemented);
}

// ---- The shared instance

std::string MasterServerName() {
  TRef<IFramework> framework = Framework();
  TRef<ISync> sync = framework->StorageSync();
  // The read lock is optional, as there may be no sync object. Once taken it has to be released on
  // both ways out, which is why a failed read is caught, unlocked and rethrown.
  if (sync) sync->BeginRead();
  std::string value;
  try {
    // A setting that is not there reads as empty text, which callers take to mean that no master
    // is configured.
    value = framework->GlobalStorage()->ReadString("SERVER", "QD_SERVER", "");
  } catch (...) {
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
  return value;
}

TRef<TRemoteConnectionFactory> SharedRemoteConnectionFactory() {
  // Held across the test and the creation, so two threads arriving together get the same factory
  // instead of one each.
  std::lock_guard<std::mutex> guard(Shared().Lock);
  if (!Shared().Factory) Shared().Factory = MakeRef<TRemoteConnectionFactory>();
  HALYARD_ASSERT(Shared().Factory, "No remote connection factory");
  return Shared().Factory;
}

void ReleaseRemoteConnectionFactory() {
  // Declared before the guard on purpose: locals are destroyed in reverse order, so the mutex is
  // unlocked first and the factory's destructor, if this was the last reference, runs outside the
  // lock. Callers still holding a reference keep their factory, and the next request creates a new
  // one.
  TRef<TRemoteConnectionFactory> dropped;
  std::lock_guard<std::mutex> guard(Shared().Lock);
  dropped = std::move(Shared().Factory);
  Shared().Factory = nullptr;
}

}  // namespace halyard
