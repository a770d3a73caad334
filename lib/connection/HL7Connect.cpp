// Server groups and the group connection.
#include "connection/HL7Connect.h"

#include <utility>

#include "config/ServerHostsConfigGen.h"
#include "connection/ConnectionManager.h"
#include "connection/HTTPServers.h"
#include "connection/LLPServers.h"
#include "connection/RemoteProcedure.h"
#include "connection/ServerBase.h"
#include "connection/ServerReachability.h"
#include "connection/StorageBrackets.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "encrypt/AdminIntf.h"
#include "snmp/ebInetMib1.h"
#include "util/UtilExceptions.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltSockAddr.h"

namespace halyard {

namespace {

constexpr const char* kORUKey = "ORU";
constexpr const char* kSTFListKey = "STFLIST";
constexpr const char* kORUBackupKey = "ORUBACKUP";
constexpr const char* kSTFKey = "STF";
constexpr const char* kMasterKey = "MASTER";
constexpr const char* kDiscoverLANAddressKey = "DISCOVER_LAN_ADDRESS";
constexpr const char* kActiveKey = "ACTIVE";
constexpr const char* kListSeparators = ",:;";
constexpr const char* kOnLanLocation = "THL7Connect.OnLan";
constexpr const char* kSkippedAddress = "Reported local server address is not an IP address: %s";

// Exceptions raised before the message left: the member could not be chosen or connected to.
bool NothingWasSent(const std::exception& e) {
  // ReadMember and WriteMember raise this while choosing a member, before any send begins.
  if (dynamic_cast<const EHL7ConnectException*>(&e)) return true;
  // The class alone does not tell when the failure came, so the message text decides. STFMember
  // raises the second of these texts.
  if (const auto* communication = dynamic_cast<const EHL7CommunicationError*>(&e))
    return communication->Message() == kLLPNotConnected ||
           communication->Message() == kProviderLookupNotAccessible;
  // Socket errors are judged by code: the listed ones come from connecting or from looking up the
  // host. Others, such as a connection lost while waiting for the answer, may follow a delivered
  // message and give false.
  if (const auto* socket = dynamic_cast<const EwltSocketError*>(&e)) {
    switch (socket->ErrNo()) {
      case 10061:  // connection refused
      case 10065:  // host unreachable
      case 10051:  // network unreachable
      case 11001:  // host not found
      case 11002:
      case 11003:
      case 11004:
        return true;
      default:
        return false;
    }
  }
  // An unfamiliar exception counts as "may have been sent", which prevents a repeat.
  return false;
}

// Writes (mtORU_W) are left out, so the group never repeats one, even when nothing was sent.
bool RetriedType(THL7MessageType type) {
  return type == THL7MessageType::mtORU_R || type == THL7MessageType::mtSTF ||
         type == THL7MessageType::mtMASTER;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The stored group

THL7Connect::THL7Connect(std::string serverGroup, TRef<IFramework> framework)
    : FFramework(framework ? std::move(framework) : Framework()),
      FServerGroup(std::move(serverGroup)) {}

THL7Connect::~THL7Connect() = default;

std::string THL7Connect::Section() const {
  return kGroupsSection + FServerGroup;
}

// Returns false and leaves the fields as they were when the group has no section; Load uses this
// to choose between creating the group and raising.
bool THL7Connect::ReadGroup() {
  TStorageReadBracket bracket(FFramework);
  TRef<IebSharedStorage> store = FFramework->SharedStorage();
  const std::string section = Section();
  if (!store->SectionExists(section)) return false;
  // Reading accepts any of the three separators while Save writes commas, so "A;B:C" becomes A, B
  // and C and is stored again as "A,B,C". A server name must therefore contain none of them.
  FORUServers.ReadLine(store->ReadString(section, kORUKey, ""), kListSeparators);
  FSTFServers.ReadLine(store->ReadString(section, kSTFListKey, ""), kListSeparators);
  FORU_Backup = store->ReadString(section, kORUBackupKey, "");
  FSTF_Server = store->ReadString(section, kSTFKey, "");
  FMaster_Server = store->ReadString(section, kMasterKey, "");
  // A group stored without this value counts as having discovery switched on.
  FDiscoverLANAddress = store->ReadBool(section, kDiscoverLANAddressKey, true);
  return true;
}

void THL7Connect::Load(bool createIfNotPresent) {
  if (ReadGroup()) return;
  if (!createIfNotPresent) throw EHL7ParameterError(kUnknownServerGroupOrServer, {FServerGroup});
  {
    // The inner block ends the write bracket before ReadGroup opens its read bracket. Writing one
    // value is enough to make the section exist, so the second read finds a group with empty lists
    // and discovery on.
    TStorageWriteBracket bracket(FFramework);
    TRef<IebSharedStorage> store = FFramework->SharedStorage();
    store->WriteString(Section(), kActiveKey, "1");
    store->UpdateFile();
  }
  if (!ReadGroup()) throw EHL7ParameterError(kUnknownServerGroupOrServer, {FServerGroup});
}

void THL7Connect::Save() {
  TStorageWriteBracket bracket(FFramework);
  TRef<IebSharedStorage> store = FFramework->SharedStorage();
  const std::string section = Section();
  store->WriteString(section, kORUKey, FORUServers.WriteLine(','));
  store->WriteString(section, kSTFListKey, FSTFServers.WriteLine(','));
  store->WriteString(section, kORUBackupKey, FORU_Backup);
  store->WriteString(section, kSTFKey, FSTF_Server);
  store->WriteString(section, kMasterKey, FMaster_Server);
  store->WriteBool(section, kDiscoverLANAddressKey, FDiscoverLANAddress);
  store->UpdateFile();
}

TRef<THL7Connect> THL7Connect::CreateForGroup(const std::string& serverGroup,
                                              bool createIfNotPresent,
                                              TRef<IFramework> framework) {
  // A null framework may be passed on here, because the constructor replaces it with the process
  // framework.
  TRef<THL7Connect> group = MakeRef<THL7Connect>(serverGroup, std::move(framework));
  group->Load(createIfNotPresent);
  return group;
}

TRef<THL7Connect> THL7Connect::CreateForConnection(const std::string& serverGroup,
                                                   bool& isBackup, TRef<IFramework> framework) {
  // False, because a request must not create a group: an unknown name raises from Load.
  TRef<THL7Connect> group = CreateForGroup(serverGroup, false, std::move(framework));
  group->FActiveServer = GetActiveServerForGroup(serverGroup);
  // The active STF server takes the place of the stored name, so STFMember and PKISTFMember use
  // the server chosen for this connection.
  group->FSTF_Server = GetActiveSTFServerForGroup(serverGroup);
  // True says only that no active ORU server was found. Whether a backup is defined and answers is
  // not tested until ReadMember needs it.
  isBackup = group->FActiveServer.empty();
  return group;
}

void THL7Connect::DeleteServerGroup(const std::string& serverGroup, TRef<IFramework> framework) {
  if (!framework) framework = Framework();
  // Only the group's own section goes; the definitions of its member servers have sections of
  // their own and stay.
  framework->SharedStorage()->EraseSection(kGroupsSection + serverGroup);
}

bool THL7Connect::ServerGroupExists(const std::string& serverGroup, TRef<IFramework> framework) {
  if (!framework) framework = Framework();
  return framework->SharedStorage()->SectionExists(kGroupsSection + serverGroup);
}

// ---------------------------------------------------------------------------------------------
// Members

TRef<IHL7Connect> THL7Connect::Server(const std::string& name) {
  return CreateServerConnection(name, FFramework);
}

// Chooses the server for reads. The active server is taken without a further test, while the ORU
// backup must be contactable first. Raises EHL7ConnectException when neither can be used.
TRef<IHL7Connect> THL7Connect::ReadMember() {
  for (int round = 0; round < 2; ++round) {
    if (!FActiveServer.empty()) return Server(FActiveServer);
    if (!FORU_Backup.empty() && IsServerContactable(FORU_Backup)) return Server(FORU_Backup);
    // The second round stops before the call, so the pipe server replacement is attempted at most
    // once per request.
    if (round > 0 || !ReplacePipeServer()) break;
  }
  throw EHL7ConnectException(kServerConnectionFailed);
}

// Writes go to the active server and never to the backup. Clearing the caches before raising keeps
// a later request from starting with the same remembered results.
TRef<IHL7Connect> THL7Connect::WriteMember() {
  if (!FActiveServer.empty()) return Server(FActiveServer);
  ClearConnectionCaches();
  throw EHL7ConnectException(kServerConnectionFailedWrite);
}

TRef<IHL7Connect> THL7Connect::STFMember() {
  if (!FSTF_Server.empty() && IsServerContactable(FSTF_Server)) return Server(FSTF_Server);
  // NothingWasSent recognises this class and text together; changing either would end the repeat
  // of STF messages in SendHL7MessageByteString.
  throw EHL7CommunicationError(kProviderLookupNotAccessible);
}

// Without a contactable master the request falls back to the read member, so the active server or
// the backup may answer it.
TRef<IHL7Connect> THL7Connect::MasterMember() {
  if (!FMaster_Server.empty() && IsServerContactable(FMaster_Server)) return Server(FMaster_Server);
  return ReadMember();
}

// Unlike STFMember this does not test whether the server is contactable; it only requires that one
// is named.
TRef<IHL7Connect> THL7Connect::PKISTFMember() {
  if (FSTF_Server.empty()) throw EHL7ConfigError(kSTFServerNotDefined);
  TRef<IHL7Connect> server = Server(FSTF_Server);
  // The PKI settings apply to this object alone. No Save follows, so the stored definition keeps
  // its own encryption type and keys.
  server->SetEncryptionType(etPKI);
  server->SetServerEncryptionKey(MakeRef<TServerHostsConfigGen>(FFramework)->GetPKISTFKeyName());
  server->SetSigningEncryptionKey(FFramework->CurrentPKITokenName());
  return server;
}

// Maps a message type to a member. forHL7Send matters only for mtPKISTF: HL7 messages go to the
// STF server with PKI encryption, while data and admin requests of that type go to the read
// member.
TRef<IHL7Connect> THL7Connect::MemberFor(THL7MessageType messageType, bool forHL7Send) {
  switch (messageType) {
    case THL7MessageType::mtORU_W:
      return WriteMember();
    case THL7MessageType::mtSTF:
      return STFMember();
    case THL7MessageType::mtMASTER:
      return MasterMember();
    case THL7MessageType::mtPKISTF:
      return forHL7Send ? PKISTFMember() : ReadMember();
    default:
      return ReadMember();
  }
}

// ---------------------------------------------------------------------------------------------
// Sending

std::string THL7Connect::SendHL7Message(const std::string& inMessage,
                                        THL7MessageType messageType) {
  // One attempt only; the repeat after a failed connection belongs to SendHL7MessageByteString.
  return MemberFor(messageType, true)->SendHL7Message(inMessage, messageType);
}

std::string THL7Connect::SendHL7MessageByteString(const std::string& inMessage,
                                                  THL7MessageType messageType) {
  // Attempts count from 1, so kGroupSendAttempts is the total number of tries, not the number of
  // repeats.
  for (int attempt = 1;; ++attempt) {
    try {
      // The member is chosen inside the try, so failing to find one is handled like failing to
      // connect to it.
      return MemberFor(messageType, true)->SendHL7MessageByteString(inMessage, messageType);
    } catch (const Exception& e) {
      // A message the server may have taken is never sent again.
      if (attempt >= kGroupSendAttempts || !RetriedType(messageType) || !NothingWasSent(e)) throw;
      // The caches go first, so that the lookup on the next line does not answer from results
      // remembered before the failure.
      ClearConnectionCaches();
      FSTF_Server = GetActiveSTFServerForGroup(FServerGroup);
      // With no STF server to turn to, the caller gets the error of this attempt.
      if (FSTF_Server.empty()) throw;
    }
  }
}

std::string THL7Connect::SendPITMessage(const std::string& inMessage) {
  // PIT messages count as writes: without an active server they raise, even if the backup would
  // answer.
  return WriteMember()->SendPITMessage(inMessage);
}

void THL7Connect::SendPITMessage(TStream& inMessage, TStream& outMessage) {
  WriteMember()->SendPITMessage(inMessage, outMessage);
}

void THL7Connect::GetUnspecifiedData(const std::string& url, TStream& outStream,
                                     std::string& contentType, THL7MessageType messageType) {
  MemberFor(messageType, false)->GetUnspecifiedData(url, outStream, contentType, messageType);
}

std::string THL7Connect::SendAdminMessage(const std::string& queryString,
                                          const std::string& inMessage,
                                          THL7MessageType messageType) {
  return MemberFor(messageType, false)->SendAdminMessage(queryString, inMessage, messageType);
}

void THL7Connect::SendAdminMessage(const std::string& queryString, TStream& inMessage,
                                   THL7MessageType messageType, TStream& outMessage) {
  MemberFor(messageType, false)->SendAdminMessage(queryString, inMessage, messageType, outMessage);
}

// ---------------------------------------------------------------------------------------------
// The members' answers

TRef<IAdminInterface> THL7Connect::AdminInterface() {
  return ReadMember()->AdminInterface();
}

bool THL7Connect::ServerAlive() {
  // When no member can be chosen the exception from ReadMember reaches the caller instead of
  // false; OnLAN is the method that turns it into false.
  return ReadMember()->ServerAlive();
}

bool THL7Connect::ServerAliveNow() {
  return ReadMember()->ServerAliveNow();
}

bool THL7Connect::Internal_IsServerContactable() {
  // Asks the write member, so a reachable backup does not make the group contactable.
  return WriteMember()->ServerAlive();
}

bool THL7Connect::OnLAN() {
  try {
    return ReadMember()->OnLAN();
  } catch (const EHL7ConnectException& e) {
    if (TRef<IebLog> log = FFramework->Log()) log->SendException(e, kOnLanLocation, true);
    return false;
  }
}

// Appends without clearing the list, and adds unset names as empty strings and repeated names
// again. ORU "A,B", STF list "C", STF server C and no backup or master append A, B, C, "", C, "".
void THL7Connect::AllServers(TStringList& list) {
  for (int i = 0; i < FORUServers.Count(); ++i) list.Add(FORUServers[i]);
  for (int i = 0; i < FSTFServers.Count(); ++i) list.Add(FSTFServers[i]);
  list.Add(FORU_Backup);
  list.Add(FSTF_Server);
  list.Add(FMaster_Server);
}

// This getter and the three after it report the write member's settings, so they raise when the
// group has no active server.
std::string THL7Connect::GetSigningEncryptionKey() {
  return WriteMember()->GetSigningEncryptionKey();
}

TEncryptionType THL7Connect::GetEncryptionType() {
  return WriteMember()->GetEncryptionType();
}

bool THL7Connect::GetSecureServer() {
  return WriteMember()->GetSecureServer();
}

std::string THL7Connect::GetServerEncryptionKey() {
  return WriteMember()->GetServerEncryptionKey();
}

// Encryption, host, port and keys belong to the member definitions. The group refuses to set them
// rather than dropping the value silently.
void THL7Connect::SetEncryptionType(TEncryptionType) {
  throw Exception(kShouldNotSetEncryption);
}
void THL7Connect::SetHost(const std::string&) {
  throw Exception(kShouldNotSetOnGroup);
}
void THL7Connect::SetPort(std::int32_t) {
  throw Exception(kShouldNotSetOnGroup);
}
void THL7Connect::SetServerEncryptionKey(const std::string&) {
  throw Exception(kShouldNotSetOnGroup);
}
void THL7Connect::SetSigningEncryptionKey(const std::string&) {
  throw Exception(kShouldNotSetOnGroup);
}

// ---------------------------------------------------------------------------------------------
// Pipe servers and dynamic servers

bool THL7Connect::ReplacePipeServer() {
  TRef<TServerHostsConfigGen> config = MakeRef<TServerHostsConfigGen>(FFramework);
  const std::string retired = config->GetRetiredPipeAddress();
  const std::string replacement = config->GetReplacementPipeAddress();
  // Both addresses must be configured, otherwise there is nothing to replace.
  if (retired.empty() || replacement.empty()) return false;
  TRef<IebSharedStorage> store = FFramework->SharedStorage();
  std::string retiredServer;
  bool replacementFound = false;
  for (int i = 0; i < FORUServers.Count(); ++i) {
    const std::string name = FORUServers[i];
    const std::string kind =
        store->ReadString(TServerBase::RegistryKeyFor(name), kClassNameKey, "");
    // Only definitions stored as this kind may be loaded as THTTPServer below.
    if (!SameText(kind, "THTTPServer")) continue;
    TRef<THTTPServer> server = TCommonServer::CreateForServer<THTTPServer>(name, FFramework);
    if (server->GetHost() == retired) retiredServer = name;
    if (server->GetHost() == replacement) replacementFound = true;
  }
  // A member that already has the replacement address ends the work here, so a repeated call does
  // not add a second one.
  if (retiredServer.empty() || replacementFound) return false;
  TRef<THTTPServer> old = TCommonServer::CreateForServer<THTTPServer>(retiredServer, FFramework);
  const std::string name = retiredServer + kPipeServerSuffix;
  TRef<THTTPServer> pipe = MakeRef<THTTPServer>(name, FFramework);
  pipe->SetHost(replacement);
  // Port, encryption, path and keys come from the retired server; only the name and the host
  // differ.
  pipe->SetPort(old->GetPort());
  pipe->SetEncryptionType(old->GetEncryptionType());
  pipe->SetPath(old->Path());
  pipe->SetServerEncryptionKey(old->GetServerEncryptionKey());
  pipe->SetSigningEncryptionKey(old->GetSigningEncryptionKey());
  pipe->SetActive(true);
  // The definition is stored before the group names it, so the stored group does not point to a
  // server that does not exist yet. The retired server stays in the list.
  pipe->Save();
  FORUServers.Add(name);
  Save();
  return true;
}

void THL7Connect::RemoveDynamicServers() {
  // Runs on every way out, exceptions included, because the active server and the caches may still
  // refer to a server deleted below.
  struct TFinally {
    THL7Connect& Group;
    ~TFinally() {
      Group.FActiveServer.clear();
      ClearConnectionCaches();
    }
  } finally{*this};
  // Counting down keeps the indexes of the entries still to be visited valid after Delete.
  for (int i = FORUServers.Count() - 1; i >= 0; --i) {
    bool drop = false;
    try {
      TRef<IHL7Connect> server = Server(FORUServers[i]);
      auto* stored = dynamic_cast<TCommonServer*>(server->asObject());
      // Only servers marked as discovered are deleted; those configured by hand stay in the group.
      if (stored && stored->Discovered()) {
        // The definition goes before the group's entry. If the work stops between the two, the
        // next run meets a name without a definition and drops it in the catch below.
        stored->Delete();
        drop = true;
      }
    } catch (const EHL7ConnectException&) {
      drop = true;  // its definition is gone
    }
    if (drop) {
      FORUServers.Delete(i);
      // Saved after each removal, so a failure at a later entry does not leave this name in the
      // stored group.
      Save();
    }
  }
}

void THL7Connect::SetupDynamicServerConfiguration() {
  if (!FDiscoverLANAddress) {
    // Switching discovery off also clears away what an earlier discovery stored.
    RemoveDynamicServers();
    return;
  }
  TStoredProcedureResult reply;
  try {
    // The question must come before RemoveDynamicServers, which clears FActiveServer. If it fails,
    // the servers discovered earlier remain in place.
    reply = StoredProcedureClient()->Execute(THL7MessageType::mtORU_W, FActiveServer, "", "LOGIN",
                                             kLocalServersProcedure, {});
  } catch (const EHL7FailedMethod&) {
    return;  // the server does not offer the procedure
  }
  RemoveDynamicServers();
  // After the removal only configured servers are left. One is needed as the model for the
  // encryption type and keys of the new ones.
  if (FORUServers.Count() == 0) throw EQDException(kNoServersInGroup, {FServerGroup});
  // Loaded before the loop, because each insertion at the front changes which server is first.
  TRef<THTTPServer> model = TCommonServer::CreateForServer<THTTPServer>(FORUServers[0], FFramework);
  int counter = 0;
  for (const TRef<IRDT>& row : reply.Rows) {
    if (!row) continue;
    // A missing column reads as empty text; a missing port then ends as kDynamicServerDefaultPort.
    const std::string address = row->GetField_Count() > 0 ? row->GetField_Value(0) : "";
    const std::string portText = row->GetField_Count() > 1 ? row->GetField_Value(1) : "";
    if (!IsIPAddressText(address)) {
      if (TRef<IebLog> log = FFramework->Log())
        log->SendString(llError, Format(kSkippedAddress, {address}), std::string());
      continue;
    }
    // Skipped rows use up no number: of three valid addresses with the second off the local
    // subnet, the first gets 0 and the third gets 1.
    if (!IsOnLocalSubnet(address)) continue;
    const std::string name =
        kDynamicServerPrefix + std::to_string(counter) + "_" + FServerGroup;
    TRef<THTTPServer> server = MakeRef<THTTPServer>(name, FFramework);
    server->SetHost(address);
    server->SetPort(StrToIntDef(portText, kDynamicServerDefaultPort));
    server->SetEncryptionType(model->GetEncryptionType());
    server->SetServerEncryptionKey(model->GetServerEncryptionKey());
    server->SetSigningEncryptionKey(model->GetSigningEncryptionKey());
    server->SetPath("");
    server->SetActive(true);
    server->SetDiscovered(true);
    server->Save();
    // Discovered servers go ahead of the configured ones, the latest first: with A configured,
    // servers 0 and 1 give the order 1, 0, A.
    FORUServers.Insert(0, name);
    Save();
    ++counter;
  }
}

// ---------------------------------------------------------------------------------------------

void RegisterGroupConnection() {
  SetGroupConnectionFactory(
      [](const std::string& group, const TRef<IFramework>& framework, bool& isBackup) {
        // The group is loaded again for each connection, so stored changes reach the next request.
        return TRef<IHL7Connect>(THL7Connect::CreateForConnection(group, isBackup, framework));
      });
  SetGroupServerLists([](const std::string& group) {
    TGroupServerLists lists;
    // CreateForGroup only reads the store and does not look for active servers. An unknown group
    // raises here instead of giving empty lists.
    TRef<THL7Connect> stored = THL7Connect::CreateForGroup(group, false, nullptr);
    for (int i = 0; i < stored->ORUServers().Count(); ++i)
      lists.ORUServers.push_back(stored->ORUServers()[i]);
    for (int i = 0; i < stored->STF_Servers().Count(); ++i)
      lists.STFServers.push_back(stored->STF_Servers()[i]);
    return lists;
  });
}

}  // namespace halyard
