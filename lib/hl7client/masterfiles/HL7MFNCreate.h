// The master-file update builder: each operation empties the component and builds one MFN
// message (MSH, MFI, then per record an MFE and the segments that carry it) asking a messaging
// server to add, change, remove, deactivate or reactivate records of one of its master files,
// then sends it and judges the MFA reply, or leaves it built for the caller. The literal values
// of every operation come from tables/mfn_operations.tsv.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "hl7/HL7EnumsGen.h"
#include "hl7client/calls/HL7Combo.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IAIP;
class IHL7CE;
class IHL7XCNList;
class IMFE;
class IMFI;
class IPID;
class ISTF;
class IZDL;
class IZSU;
class IZDS;
class IZRT;
class IZUA;
class IebAdminAlert;
class IebValueSet;
class THL7Translator;
class TStringList;
struct TMFNOperation;
struct TUserLevel;

inline constexpr const char* kErrorInTMFNCreate = "Error in TMFNCreate";
inline constexpr const char* kErrorInMFNCreate = "Error in MFNCreate";
inline constexpr const char* kFailedRecordFormat = "%s : %s";
inline constexpr const char* kUnknownSnomedTableType = "Unknown snomed table type";
inline constexpr const char* kMPIReplyNotRead =
    "TMFNCreate.MasterPatientIndexRequest: the reply is not read; a null CE is returned";

// The terminology tables a populate message fills.
enum TSnomedTableType : std::uint8_t {
  smNone,
  smConcepts,
  smDescriptions,
  smRelationships,
  smWordEquivalents,
  smSubSetHeader,
  smSubsetMembers,
  smCrossMap,
  smCrossMapTargets,
  smCrossMapSets,
  smLOINCIntegration,
  smCanonical,
  smIndexExtensions,
};

class TMFNCreate : public THL7Combo {
 public:
  explicit TMFNCreate(TComponent* owner = nullptr);

  // The failure prefix the reply check puts before the server's text; an operation that names
  // none keeps the one left by the previous operation ("" on a new component).
  const std::string& ErrorText() const { return FErrorText; }

  // Walks the reply in order; the first ERR raises its exception (after the status text and a
  // level-2 log line), the first MFA whose MFA-4.1 is not exactly "S" raises EHL7FailedMethod
  // "<prefix> : <MFA-4.2>". A reply with neither passes.
  void CheckForErrors() override;

  // ---- Providers (master file "STF")
  TRef<ISTF> BuildDoctorUpdateMessage(TRef<IMFE>& mfe, TRecordLevelEventCode eventCode);
  void ExecuteDoctorUpdateMessage(const TRef<ISTF>& stf, const TRef<IHL7HD>& assigningFacility,
                                  TRecordLevelEventCode eventType, THL7MessageType messageType);
  void ExecuteDoctorUpdateMessageList(const std::vector<TRef<ISTF>>& list,
                                      const TRef<IHL7HD>& assigningFacility,
                                      TRecordLevelEventCode eventType,
                                      THL7MessageType messageType);
  // Built only; the message's ER7 text.
  std::string ExecuteDoctorUpdateMessageHL7(const TRef<ISTF>& stf,
                                            const TRef<IHL7HD>& assigningFacility,
                                            TRecordLevelEventCode eventType);
  void Delete_or_Inactivate_STF(std::int32_t stfKey, bool isDelete);
  void Reactivate_STF(std::int32_t stfKey);

  // ---- Routing directory and configuration (`inThread` is accepted and not read)
  // The section's lines "key=value", each ending in CR LF, read from the global settings under
  // the storage read bracket, travel in MFE-4.2.
  void UpdateConfigSection(const std::string& sectionName, bool inThread);
  void UpdateRoutingConfig(const TRef<IZDL>& zdl, bool inThread, const std::string& serverName);
  // Sends every ZDL of `translator` (also when there is none); the number copied.
  std::int32_t UpdateZDLRoutingRecords(THL7Translator& translator, const std::string& serverName);
  void UpdateZDLRoutingRecords(const TRef<IZDL>& zdl, const std::string& serverName);
  // Built in a component of its own; the message's ER7 text.
  static std::string BuildUpdateZDLRoutingRecords(const TRef<IZDL>& zdl);
  std::string BuildUpdateX509CertificatesForZDL(const TRef<IZDL>& zdl);

  // ---- Users and user set-up tokens
  void Add_User_to_Server(const TUserLevel& userLevel, const std::string& pgpPublicKey,
                          const TRef<IHL7XCNList>& xcnList, const std::string& targetServerName);
  void Add_Default_User_to_Server(const std::string& keyName, const TRef<IHL7XCNList>& xcnList,
                                  const std::string& targetServerName,
                                  TEncryptionType encryptionType);
  // `keyName` goes into ZUA-11 for etPKI, ZUA-10 for etGNUPG; other kinds raise
  // ENotSupportedException "Unsupported Encryption Type".
  void Build_Add_Default_User_to_Server(const std::string& keyName,
                                        const TRef<IHL7XCNList>& xcnList,
                                        TEncryptionType encryptionType);
  void Add_User_Setup_Token_to_Server(const TRef<IZUA>& zua, const std::string& targetServerName);
  TRef<IZUA> BuildUserAddMessage(const std::string& zuaSecurityToken);
  void Add_User_from_Token(const std::string& token, const std::string& targetServerName);

  // ---- Terminology tables
  void BuildSNOMEDPopulateMessage(TSnomedTableType table);
  // Appends one RDT whose field i+1 is line i of `lines`.
  void AddRDTData(const TStringList& lines);
  // `dsc` travels in MFE-2; after an accepted reply it takes MFI-6 of the reply's first MFI
  // (unchanged when the reply has none).
  void BuildSNOMEDExtensions(std::string& dsc, const std::string& serverName);
  void BuildSNOMEDIndexExtensions(std::string& dsc, const std::string& serverName);

  // ---- Schedules and resources (`aix` is written as a segment named `aixSegmentName`)
  void Schedule_Generic(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                        const std::string& aixSegmentName, const std::string& recordEventCode);
  void Schedule_Add(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                    const std::string& aixSegmentName);
  void Schedule_Delete(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                       const std::string& aixSegmentName);
  void Schedule_Activate(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                         const std::string& aixSegmentName);
  void Schedule_InActivate(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                           const std::string& aixSegmentName);
  void Schedule_UpdateProviderID(const TRef<IHL7CE>& oldCE, const TRef<IHL7CE>& newCE,
                                 const TRef<IAIP>& oldAIP, const TRef<IAIP>& newAIP);
  void BuildAIXAdd(const std::string& aixSegment, const TRef<IInterface>& aix);
  void BuildServiceRuleAdd(const std::string& zspSegment, const TRef<IInterface>& zsp);

  // ---- Table-row records
  void ValueSetSave(const TRef<IebValueSet>& valueSet);
  void ValueSetDelete(const TRef<IebValueSet>& valueSet);
  void AdminAlertAdd(std::int32_t pid, const TRef<IebAdminAlert>& alert);
  void AdminAlertUpdate(std::int32_t pid, const TRef<IebAdminAlert>& alert);
  void AdminAlertDelete(const TRef<IebAdminAlert>& alert);
  void UpdateSMSReminder(const std::string& serviceID, const std::string& text);

  // ---- Server maintenance (built only)
  void BuildServerUpdateMessage();
  // Appends an empty ZSU to the message built, for the caller to fill.
  TRef<IZSU> AddServerUpdateSegment();
  void BuildBlockDatabaseAccessMessage();
  void BuildUnblockDatabaseAccessMessage();

  // ---- Patient index
  // Nothing of the reply is read: the result is the null CE.
  TRef<IHL7CE> MasterPatientIndexRequest(const TRef<IPID>& pid, const std::string& serverName);

  // ---- Decision-support repository (master file "TEM" for contents, "ZRT" for report templates)
  // Built only: an empty ZDS after the MFE, for the caller to fill and send.
  TRef<IZDS> DSContentAdd();
  // Removes the content with server key `key` from the "DEFAULT" server.
  void DSContentRemove(const std::string& key);
  // A copy of `zrt` (custom writing off, 2.3.1) sent to `serverName`.
  void ReportTemplateAdd(const TRef<IZRT>& zrt, const std::string& serverName);
  // Removes the templates of `archetypeID` on `serverName`.
  void ReportTemplateRemove(const std::string& archetypeID, const std::string& serverName);

 private:
  struct TArgument {
    const char* Name;
    const std::string& Value;
  };
  // The shared first steps of an operation: Clear, the prefix and the argument checks.
  const TMFNOperation& Prepare(const char* operation,
                               std::initializer_list<TArgument> arguments = {});
  // MSH and MFI (MFI-1.1 `mfi1` where the row leaves it to the operation).
  void Header(const TMFNOperation& row, const std::string& mfi1 = {});
  const TMFNOperation& Begin(const char* operation, std::initializer_list<TArgument> arguments = {},
                             const std::string& mfi1 = {});
  // An MFE with the row's code (or `code` where the row takes the caller's), MFE-2 the header's
  // control ID (or `controlID`) and MFE-4 from the row's components, its "$" parts taken from
  // `keyValues` in order.
  TRef<IMFE> AddMFE(const TMFNOperation& row, const std::string& code = {},
                    const std::vector<std::string>& keyValues = {},
                    const std::string* controlID = nullptr);
  // A copy of `segment` as a new segment named `segmentName` (custom writing off, 2.3.1).
  TRef<IInterface> WriteRecord(const std::string& segmentName, const TRef<IInterface>& segment);
  // Sends as the row says (the caller's type and server where it leaves them open).
  void Send(const TMFNOperation& row, const std::string& serverName = {},
            THL7MessageType messageType = THL7MessageType::mtORU_W);
  void SendRow(const char* operation, const TRef<IRDT>& rdt, const std::vector<std::string>& key);
  void DoctorUpdate(const char* operation, const std::vector<TRef<ISTF>>& list,
                    const TRef<IHL7HD>& assigningFacility, TRecordLevelEventCode eventType);
  void PullExtensions(const char* operation, std::string& dsc, const std::string& serverName);
  void Schedule(const char* operation, const TRef<IHL7CE>& scheduleName,
                const TRef<IInterface>& aix, const std::string& aixSegmentName,
                const std::string& recordEventCode);
  void BuildMaintenance(const char* operation);

  std::string FControlID;
  std::string FErrorText;
};

}  // namespace halyard
