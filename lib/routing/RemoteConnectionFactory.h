// The client's connection factory over the messaging servers: routing records read through
// master-file queries, routing procedures run on the server as remote calls ("IROUTING"),
// connections made from routing records and registration with another server. One shared
// instance serves the process; a configuration page may make its own bound to a named server.
#pragma once

#include <memory>
#include <string>

#include "core/ebServerNameIntf.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7client/send/RemoteRoutingIntf.h"

namespace halyard {

class IHL7HD;
class IZDL;
class THL7SPRCreate;
class THL7Translator;
class TStringList;

inline constexpr const char* kRoutingInterface = "IROUTING";
inline constexpr const char* kNoMasterServer = "No Quandrel Server Defined";
inline constexpr const char* kNoMasterLocation = "THL7RoutingConnectionFactory.UpdateRoutingTable";
inline constexpr const char* kForcedRegistrationVersion = "10000000000";
inline constexpr const char* kRegisterLocation = "TRemoteConnectionFactory.RegisterWithServer";
inline constexpr const char* kErrorConnectingTo = "Error connecting to %s : %s";
inline constexpr const char* kCallFailed = "Call failed";
inline constexpr const char* kCannotBeCalledRemotely = "Cannot be called remotely";
inline constexpr const char* kEnsureKeyNotRemote = "EnsureZDLKeyOnKeyring cannot be called remotely";
inline constexpr const char* kLoadPracticesNotRemote =
    "Cannot call LoadPracticeswithResults on a remote client";
inline constexpr const char* kOKToSendNotRemote = "Can't call 'OK_to_Send_ORU' on Remote client";
inline constexpr const char* kMasterRoutableNotImplemented =
    "MasterIsProviderIDRoutable is not implemented";

class TRemoteConnectionFactory : public TebInterfacedObject,
                                 public virtual IServerName,
                                 public virtual IConnectionFactory {
 public:
  TRemoteConnectionFactory();
  ~TRemoteConnectionFactory() override;
  static TRef<TRemoteConnectionFactory> CreateForServerName(const std::string& serverName);

  std::string GetServerName() override { return FServerName; }
  void SetServerName(const std::string& value) override;

  // ---- The seam of the client's HL7 container
  // The record of `hd` through SpecificZDL; true when one came back. `params` is not used.
  bool ZDLForHD(const TRef<IHL7HD>& hd, const TRef<IInterface>& params, bool checkMaster,
                TRef<IZDL>& zdl) override;
  // The walk over the record's server entries, with the factory as sender.
  TRef<IServerConnection> CreateConnectionFromZDL(const TRef<IZDL>& zdl) override;
  void RegisterWithServer(const TRef<IZDL>& zdl, bool forced) override;
  // Registers the installation with the server of `zdl` ("OK_TO_SEND_ORU"): true exactly when it
  // answers "OK"; false without traffic for the installation's own practice, and false (logged,
  // shown in the status line) for any failure.
  bool TryRegisterWithServer(const TRef<IZDL>& zdl, bool forced);

  // ---- Routing records
  // The installation's own record ("CONTACT_INFO"), read and stored.
  TRef<IZDL> LocalServerSetup();
  void SetLocalServerSetup(const TRef<IZDL>& value);
  // Stores the translator's ZDL segments; 1 when the update went through, else 0.
  std::int32_t SaveRoutingRecords(THL7Translator& translator);
  // The server's routing list ("ROUTING_LIST"): every ZDL of the reply appended to `target`.
  void LoadRoutingInformation(THL7Translator& target);
  // The practices' identifying rows ("ZDL_HD_LIST"): every RDT of the reply appended to `target`.
  void LoadRoutingPracticesMinimalIdentifyingInformation(THL7Translator& target,
                                                          TStatusFilter status);
  // The ZSS records of the day `checkDate` (HL7 date text) appended to `target`.
  void ServerUpTimeRecords(THL7Translator& target, const std::string& checkDate);
  // The record of `server` from the master server ("QD_SERVER" of "SERVER"), whose whole reply
  // is then stored with SaveRoutingRecords; null without a master server (logged) or a record.
  TRef<IZDL> RetrieveServerRoutingInfoFromMaster(const TRef<IHL7HD>& server);
  // The record of a provider identifier; `doLookup` is not used.
  bool ZDLForProviderID(const std::string& providerID, TRef<IZDL>& zdl, bool doLookup);
  // The record of `serverHD` ("ROUTE_FOR_PRACTICE"); inactive ones are asked for with "ANY".
  // `retrieveFromMasterIfAbsent` is not used.
  TRef<IZDL> SpecificZDL(const TRef<IHL7HD>& serverHD, bool retrieveFromMasterIfAbsent,
                         bool retrieveInactiveZDL);

  // ---- Remote calls
  bool CheckForNewServers();
  bool GetServerUptimeActive();
  void SetServerUptimeActive(bool value);
  void UpdateRoutingTable();
  void RefreshSTFFromMaster();
  void EnsureAllZDLKeysImportedInKeyring();
  std::int32_t ImportSTFRecords(const std::string& hl7Message);
  void RemovePracticeFromRouting(const std::string& keyName, const std::string& atDate);
  void ChangePracticeActiveState(bool newValue, const std::string& keyName);
  // Needs a row; its value read as a Boolean (the conversion error for any other text).
  bool SetupConnectionForProviders(const TStringList& providers);
  // Every ZDL of the reply appended to `target`; true when there was one.
  bool UpdateRoutingForSpecificProvider(const std::string& providerID, THL7Translator& target);
  // "OK" or a true value passes; false raises EHL7FailedMethod "Call failed".
  void RemovePracticeFromRoutingViaHD(const TRef<IHL7HD>& hd, const std::string& atDate);

  // ---- What only a server can do
  [[noreturn]] void LoadPracticesWithResults();
  [[noreturn]] void OK_to_Send_ORU();
  [[noreturn]] void CreateConnectionFromHD();
  [[noreturn]] void CreateSpecialConnection();
  [[noreturn]] void MasterIsProviderIDRoutable();
  TRef<IServerConnection> CreateDefaultConnectionForHPIO(const std::string&) { return nullptr; }
  TRef<IHL7HD> LoadPracticeHD(std::int32_t) { return nullptr; }
  void LoadPracticesWithResultsToHDKeys() {}
  // The key-ring check of the walk (no key, or a usable enciphering certificate of Key_name),
  // with the factory as sender; nothing is imported.
  void EnsureZDLKeyOnKeyring(const TRef<IZDL>& zdl);

 private:
  // The first value of the reply's first RDT row, after the call `procedure` with `params`
  // (name, value pairs); empty without a row. `hasRow` says whether there was one.
  // Appends the segments named `name` of `source` to `target` (standard, HL7 2.3.1); how many.
  static int CopySegments(THL7Translator& source, const std::string& name, THL7Translator& target);
  std::string RemoteCall(const std::string& procedure,
                         const std::vector<std::pair<std::string, std::string>>& params,
                         bool* hasRow = nullptr);

  std::unique_ptr<THL7SPRCreate> FMessageBuilder;
  std::string FServerName;
};

// The master server's name: "QD_SERVER" of section "SERVER" in the global settings, "" by default.
std::string MasterServerName();

// The shared factory, made on first use; it is also what RemoteConnectionFactory() of the
// client's HL7 container answers once RegisterRouting() ran.
TRef<TRemoteConnectionFactory> SharedRemoteConnectionFactory();
// Drops the shared factory (framework shut-down and tests).
void ReleaseRemoteConnectionFactory();

}  // namespace halyard
