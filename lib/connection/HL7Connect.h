// Server groups: a stored "SERVER_GROUPS\<name>" section and the group connection, which forwards
// each message to the member chosen by its type (the ORU race's winner for results and referrals,
// the STF race's winner for provider look-ups, the master, a backup for reading), adds the
// practice's own servers that the main server reports, and replaces a retired pipe server.
#pragma once

#include <string>

#include "core/ebCommon.h"
#include "ebobj/ebTransportServices.h"
#include "util/ConfigList.h"

namespace halyard {

inline constexpr const char* kUnknownServerGroupOrServer = "Unknown Server group or Server: %s";
inline constexpr const char* kServerConnectionFailed = "Server Connection Failed";
inline constexpr const char* kServerConnectionFailedWrite = "Server connection failed (Write)";
inline constexpr const char* kProviderLookupNotAccessible =
    "Provider Lookup Server is not accessible currently";
inline constexpr const char* kSTFServerNotDefined = "STF Server not defined";
inline constexpr const char* kNoServersInGroup = "No Servers defined for server group \"%s\"";
inline constexpr const char* kShouldNotSetEncryption = "Should not set this here!";
inline constexpr const char* kShouldNotSetOnGroup = "Should not set this here (THL7Connect)";
inline constexpr const char* kDynamicServerPrefix = "_DYNAMIC_";
inline constexpr const char* kPipeServerSuffix = "_Pipe";
inline constexpr const char* kLocalServersProcedure = "My_LocalServer_IP_Ports";
// The port of a reported server whose port is not a number.
inline constexpr int kDynamicServerDefaultPort = 2000;
// Attempts of a byte-form send whose member could not be reached.
inline constexpr int kGroupSendAttempts = 3;

class THL7Connect : public TebInterfacedObject, public virtual IHL7Connect {
 public:
  // An empty framework is the process framework.
  THL7Connect(std::string serverGroup, TRef<IFramework> framework);
  ~THL7Connect() override;

  // The stored group, members not chosen. Raises EHL7ParameterError kUnknownServerGroupOrServer
  // for a missing group unless `createIfNotPresent`.
  static TRef<THL7Connect> CreateForGroup(const std::string& serverGroup, bool createIfNotPresent,
                                          TRef<IFramework> framework);
  // The group ready for sending: the ORU and STF races' winners taken; `isBackup` when there is
  // no ORU winner.
  static TRef<THL7Connect> CreateForConnection(const std::string& serverGroup, bool& isBackup,
                                               TRef<IFramework> framework);
  static void DeleteServerGroup(const std::string& serverGroup, TRef<IFramework> framework);
  static bool ServerGroupExists(const std::string& serverGroup, TRef<IFramework> framework);

  void Load(bool createIfNotPresent);
  void Save();

  // IHL7Connect
  TRef<IAdminInterface> AdminInterface() override;
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType messageType) override;
  // Retried while the member could not be reached for results, provider look-ups and the master;
  // once the message has left, a failure goes on at once.
  std::string SendHL7MessageByteString(const std::string& inMessage,
                                       THL7MessageType messageType) override;
  std::string SendPITMessage(const std::string& inMessage) override;
  void SendPITMessage(TStream& inMessage, TStream& outMessage) override;
  void GetUnspecifiedData(const std::string& url, TStream& outStream, std::string& contentType,
                          THL7MessageType messageType) override;
  bool ServerAlive() override;
  bool OnLAN() override;
  void AllServers(TStringList& list) override;
  const TStringList& ORUServers() override { return FORUServers; }
  std::string EditingFrameClass() override { return std::string(); }
  std::string SummaryFrame() override { return std::string(); }
  bool Internal_IsServerContactable() override;
  TObject* asObject() override { return this; }
  std::string GetMaster_Server() override { return FMaster_Server; }
  std::string GetORU_Backup() override { return FORU_Backup; }
  std::string GetSTF_Server() override { return FSTF_Server; }
  void SetMaster_Server(const std::string& value) override { FMaster_Server = value; }
  void SetORU_Backup(const std::string& value) override { FORU_Backup = value; }
  void SetSTF_Server(const std::string& value) override { FSTF_Server = value; }
  bool GetActive() override { return true; }
  bool GetDiscoverLANAddress() override { return FDiscoverLANAddress; }
  void SetActive(bool) override {}
  std::string GetServerName() override { return FActiveServer; }
  void SetServerName(const std::string& value) override { FActiveServer = value; }
  std::string GetSigningEncryptionKey() override;
  TEncryptionType GetEncryptionType() override;
  std::string GetHost() override { return std::string(); }
  std::int32_t GetPort() override { return -1; }
  bool GetSecureServer() override;
  std::string GetServerEncryptionKey() override;
  const TStringList& STF_Servers() override { return FSTFServers; }
  std::string SendAdminMessage(const std::string& queryString, const std::string& inMessage,
                               THL7MessageType messageType) override;
  void SendAdminMessage(const std::string& queryString, TStream& inMessage,
                        THL7MessageType messageType, TStream& outMessage) override;
  bool ServerAliveNow() override;
  void SetDiscoverLANAddress(bool value) override { FDiscoverLANAddress = value; }
  void SetEncryptionType(TEncryptionType value) override;
  void SetHost(const std::string& value) override;
  void SetPort(std::int32_t value) override;
  void SetServerEncryptionKey(const std::string& value) override;
  void SetSigningEncryptionKey(const std::string& value) override;
  // Replaces the group's dynamic servers by the servers of this machine's subnets that its
  // active server reports.
  void SetupDynamicServerConfiguration() override;

  const std::string& ServerGroup() const { return FServerGroup; }
  void SetORU_Servers(const TStringList& servers) { FORUServers.Assign(servers); }

  // The member for a message type (mtPKISTF only for the HL7 sends).
  TRef<IHL7Connect> MemberFor(THL7MessageType messageType, bool forHL7Send);
  TRef<IHL7Connect> ReadMember();
  TRef<IHL7Connect> WriteMember();
  TRef<IHL7Connect> STFMember();
  TRef<IHL7Connect> MasterMember();
  TRef<IHL7Connect> PKISTFMember();
  // Adds a replacement for an ORU member at the retired pipe address; true when one was made.
  bool ReplacePipeServer();
  // Deletes the discovered members' definitions and drops members whose definition is gone.
  void RemoveDynamicServers();

 private:
  std::string Section() const;
  // True when the section exists and was read.
  bool ReadGroup();
  TRef<IHL7Connect> Server(const std::string& name);

  std::string FORU_Backup;
  TConfigList FORUServers;
  std::string FSTF_Server;
  std::string FMaster_Server;
  std::string FActiveServer;
  bool FDiscoverLANAddress = true;
  TRef<IFramework> FFramework;
  TConfigList FSTFServers;
  std::string FServerGroup;
};

// Installs the group connection as the connection manager's group factory and the groups' lists
// for the reachability races.
void RegisterGroupConnection();

}  // namespace halyard
