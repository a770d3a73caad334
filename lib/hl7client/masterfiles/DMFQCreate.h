// The master-file queries ("MFQ"): each query method builds one query into the component's own
// message from a row of hl7client/masterfiles/DMFQForms.def and the method's arguments, sends it
// (through Execute, the direct send or a custom executor) and reads the reply the component then
// holds. The provider, server, routing, statistics and key queries are defined in DMFQCreate.cpp;
// the directory, HD, resource, observation, value-set, alert, reminder and postcode queries in
// DMFQDirectory.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7client/calls/HL7Combo.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IAIGList;
class IAILList;
class IAIPList;
class IAISList;
class IHL7CE;
class IHL7CEList;
class IHL7HD;
class IHL7HDList;
class IHL7XCNList;
class IRDT;
class ISTF;
class ISTFList;
class IZDL;
class IebAdminAlert;
class IebValueSet;

inline constexpr const char* kMFQMessageType = "MFQ";
inline constexpr const char* kMFQMarker = "MFQ";
inline constexpr const char* kMasterDirectory = "MASTER";
inline constexpr const char* kLocalDirectory = "LOCAL";
inline constexpr const char* kNoEncryptionType = "Encryption type not specified";
inline constexpr const char* kUnknownEncryptionType = "Unknown encryption type %s";
inline constexpr const char* kDSCStatusText = "Input DSC: %s Output DSC: %s";
inline constexpr const char* kAIXListLocation = "TMFQCreate.AIXList";
inline constexpr const char* kArchetypeListsDiffer =
    "TMFQCreate.RetrieveOBXAsRDTForArchetype ObservationSubIDs.Count must equal "
    "RDTColumnNames.Count";

// The segment a query form has after its QRD.
enum class TMFQTail : std::uint8_t { None, QRF, DSC };

// One row of hl7client/masterfiles/DMFQForms.def.
struct TMFQForm {
  const char* Event;
  const char* QueryName;
  const char* QueryID;
  bool MFQMarker;
  TMFQTail Tail;
};

enum class TMFQFormID : std::uint8_t {
#define HALYARD_MFQ_FORM(Id, Event, QueryName, QueryID, MFQMarker, Tail) Id,
#include "hl7client/masterfiles/DMFQForms.def"
#undef HALYARD_MFQ_FORM
};

const TMFQForm& MFQForm(TMFQFormID id);

using TebValueSetItems = std::vector<TRef<IebValueSet>>;
using TebAdminAlertItems = std::vector<TRef<IebAdminAlert>>;

// Carries out an exchange in place of sending: it leaves the reply in `combo`.
using TCustomExecuteEvent = std::function<void(THL7Combo& combo, THL7MessageType messageType,
                                               const std::string& serverName)>;

// "MASTER" for mtSTF, "LOCAL" for every other message type.
const char* MFQDirectory(THL7MessageType messageType);
// An HD in one CE: identifier = universal ID, text = namespace ID, coding system = ID type.
void WriteHDToCE(const TRef<IHL7HD>& hd, const TRef<IHL7CE>& ce);

class TMFQCreate : public THL7Combo {
 public:
  explicit TMFQCreate(TComponent* owner = nullptr);

  // ---- Sending
  using THL7Combo::Execute;
  // Hands the exchange to the custom executor when one is set (with the component's server name
  // for exactly "DEFAULT"; no reply check), else the combo's Execute. Afterwards
  // SendingFacility is MSH-4 of the reply, or the registrar's facility without an MSH.
  std::string Execute(THL7MessageType messageType, const std::string& serverName) override;
  // Sends to `serverName` as given (no "DEFAULT" substitution) with mtORU_W, loads the reply and
  // always checks it; no custom executor, "SYNC_" rule or SendingFacility update.
  void DirectSend(const std::string& serverName);

  const TCustomExecuteEvent& OnCustomExecute() const { return FOnCustomExecute; }
  void SetOnCustomExecute(TCustomExecuteEvent handler) { FOnCustomExecute = std::move(handler); }
  std::int32_t Segment_Index() const { return FSegment_Index; }
  void SetSegment_Index(std::int32_t value) { FSegment_Index = value; }
  // Read: the owned HD; write: copies the three components into it.
  TRef<IHL7HD> SendingFacility() const { return FSendingFacility; }
  void SetSendingFacility(const TRef<IHL7HD>& value);

  // ---- Building and reading, for the query methods and their relatives elsewhere
  // Empties the message, appends MSH ("MFQ" and the form's event), QRD and the form's tail, and
  // writes the form's QRD-10, QRD-4 and "MFQ" marker; returns the QRD.
  TRef<IQRD> BuildQuery(TMFQFormID form);
  TRef<IQRF> QueryQRF();
  TRef<IDSC> QueryDSC();
  // The index of the first reply segment named exactly `segmentName` at or after `from`, or -1.
  std::int32_t FindFirst(const std::string& segmentName, std::int32_t from = 0);
  // FindFirst from 0; a find is stored in Segment_Index.
  std::int32_t FindFirstIndexed(const std::string& segmentName);
  // The reply segment at `index` as a provider segment; raises EInvalidCast for another kind.
  TRef<ISTF> GetSTF(std::int32_t index);
  // The continuation query: asks for what follows `dsc`, which the last DSC of the reply
  // replaces; returns the number of STF segments (the first one's index in Segment_Index).
  std::int32_t DoDSCQuery(std::string& dsc, const std::string& serverName);

  // ---- Provider (STF) queries. Finders return the first STF's index (also Segment_Index) or -1.
  std::string GetSTFByProviderNumberHL7(const std::string& providerNumber,
                                        THL7MessageType messageType, const std::string& serverName,
                                        std::int32_t maximumMatches, const std::string& country);
  std::int32_t GetSTFByProviderNumber(const std::string& providerNumber,
                                      THL7MessageType messageType, const std::string& serverName,
                                      std::int32_t maximumMatches, const std::string& country);
  std::string GetSTFByNameHL7(const std::string& familyName, const std::string& givenName,
                              const std::string& postCode, const std::string& provNumberCode,
                              THL7MessageType messageType, bool showInactive,
                              std::int32_t maxMatches, const std::string& country,
                              bool showSiteOnly);
  std::int32_t GetSTFByName(const std::string& familyName, const std::string& givenName,
                            const std::string& postCode, const std::string& provNumberCode,
                            THL7MessageType messageType, bool showInactive,
                            std::int32_t maxMatches, const std::string& country,
                            bool showSiteOnly);
  std::string GetSTFByOtherDesignationHL7(const std::string& otherDesignation,
                                          THL7MessageType messageType,
                                          const std::string& serverName, bool showInactive,
                                          std::int32_t maxMatches,
                                          const std::string& providerCountry, bool exactMatch);
  std::int32_t GetSTFByOtherDesignation(const std::string& otherDesignation,
                                        THL7MessageType messageType,
                                        const std::string& serverName, bool showInactive,
                                        std::int32_t maxMatches, const std::string& country,
                                        bool exactMatch);
  std::int32_t GetSTFByPKIKeyName(const std::string& pkiKeyName, THL7MessageType messageType,
                                  const std::string& country);
  std::string GetSTFByPrimaryKeyHL7(const std::string& primaryKey, THL7MessageType messageType);
  std::int32_t GetSTFByPrimaryKey(const std::string& primaryKey, THL7MessageType messageType);
  std::string GetSTFByProviderNumberListHL7(const TStringList& providerNumberList,
                                            THL7MessageType messageType,
                                            const std::string& country);
  // Every STF of the reply, in reply order, in a new list (empty when there is none).
  TRef<ISTFList> GetSTFByProviderNumberList(const TStringList& providerNumbers,
                                            THL7MessageType messageType,
                                            const std::string& serverName,
                                            const std::string& country);
  std::string RetrieveSTFByProviderNumberListHL7(const TStringList& providerNumberList,
                                                 THL7MessageType messageType,
                                                 std::int32_t maximumMatches);
  std::int32_t GetBulkSTFByState(TDateTime sinceDate, const std::string& state,
                                 THL7MessageType messageType, const std::string& serverName);
  std::string GetBulk_STF_by_PostCodeHL7(TDateTime sinceDate, const TStringList& postCodes,
                                         THL7MessageType messageType,
                                         const std::string& serverName,
                                         std::int32_t maximumMatches, const std::string& country);
  std::int32_t GetBulk_STF_by_PostCode(TDateTime sinceDate, const TStringList& postCodes,
                                       THL7MessageType messageType, const std::string& serverName,
                                       std::int32_t maximumMatches, const std::string& country);
  std::int32_t GetBulk_STF_by_PostCode(TDateTime sinceDate, const std::string& postCode,
                                       THL7MessageType messageType, const std::string& serverName,
                                       std::int32_t maximumMatches, const std::string& country);
  std::int32_t GetBulk_STF_by_PostCode_Range(TDateTime sinceDate, const TStringList& postCodes,
                                             THL7MessageType messageType, std::int32_t range,
                                             const std::string& serverName);
  std::int32_t GetBulk_STF_by_ProviderID(TDateTime sinceDate, const TStringList& providerIDs,
                                         THL7MessageType messageType,
                                         const std::string& serverName);
  std::int32_t GetBulkSTF_ExtractCreatedByAssigningFacility(const TRef<IHL7HD>& creatorHD,
                                                            THL7MessageType messageType,
                                                            const std::string& serverName,
                                                            std::int32_t maximum);
  // `returnDate` is `sinceDate`, replaced by QRF-2 of each QRF before the first STF.
  std::int32_t GetBulk_STF_For_Local_Backup(const std::string& sinceDate, std::string& returnDate,
                                            THL7MessageType messageType,
                                            const std::string& serverName);
  // Either list may be null.
  std::int32_t GetSpecialist_STF_by_PostCode(const std::string& postCode,
                                             const TStringList* includeList,
                                             const TStringList* excludeList,
                                             THL7MessageType messageType, std::int32_t range,
                                             const std::string& serverName,
                                             const std::string& country, std::int32_t maxMatches);

  // ---- Server, routing, statistics and key queries
  // MFE-4 text of the first MFE (word wrapping off), "" without one.
  std::string GetConfigSection(const std::string& sectionName, THL7MessageType messageType);
  // The first ZDL (word wrapping off), null without one.
  TRef<IZDL> GetRoutingConfig(const std::string& serverName);
  void GetRoutingList(const std::string& serverName);
  void GetRoutingListNames(const std::string& serverName, TStatusFilter status);
  // Only the entries that are provider identifiers go into QRD-8. Direct send.
  bool GetNewServers(const TStringList& providerNoList, const std::string& serverName);
  // Direct send; the first ZDL or -1.
  std::int32_t GetSpecificServer(const TRef<IHL7HD>& practiceHD, const std::string& serverName,
                                 bool retrieveInactiveZDL);
  void GetServerUpTimeRecords(TDateTime forDate, const std::string& serverName);
  // `serverHD` may be null. Direct send; true with an RDT.
  bool GetUptimeStats(const TRef<IHL7HD>& serverHD, const std::string& startDate,
                      const std::string& endDate, const std::string& serverName);
  // `serverHD` is required. Direct send to a named server, else Execute(mtSelf_Or_Server,
  // "DEFAULT"); the reply is checked either way; true with a ZSS.
  bool GetDetailedUptimeStatsForServer(const TRef<IHL7HD>& serverHD, const std::string& startDate,
                                       const std::string& endDate, const std::string& serverName);
  // Direct send; true with an RDT.
  bool GetResultStats(const TRef<IHL7CEList>& universalIDList, const TRef<IHL7CE>& loincID,
                      const std::string& resultType, const std::string& startDate,
                      const std::string& endDate, const std::string& serverName);
  bool GetDeliveryCounts(const TRef<IHL7CEList>& universalIDList, const TRef<IHL7CE>& loincID,
                         const std::string& resultType, const std::string& startDate,
                         const std::string& endDate, const std::string& serverName);
  // `userServer` may be null; a QRF only when a date is given.
  void GetFilteredUserTokens(const std::string& tokenType, const std::string& pgpKeyName,
                             const std::string& startDate, const std::string& endDate,
                             const TRef<IHL7HD>& userServer, const std::string& serverName);
  // -1, 0 and "" unless the reply has an MFE; a part that is no integer raises EConvertError.
  void GetNewOrderNumber_Range(std::int32_t& baseNumber, std::int32_t& count, std::string& prefix,
                               const std::string& serverName);
  void BuildEncryptionKeyObtain(const std::string& xcnID);
  // From the first RDT: key name, public key and encryption type (its enumeration name); true
  // when both texts are set. Raises Exception "Encryption type not specified" for an empty type
  // and EHL7ParameterError "Unknown encryption type %s" for a name of no kind.
  bool EvaluateEncryptionKeyRetrieve(std::string& keyName, std::string& publicKey,
                                     TEncryptionType& encryptionType);
  bool GetEncryptionKeyForUser(const std::string& xcnID, std::string& keyName,
                               std::string& publicKey, TEncryptionType& encryptionType,
                               const std::string& serverName);
  void BuildPracticeDetailsObtain(const std::string& xcnID);
  // The first RDT gives the key name (true when set); each later RDT appends one XCN.
  bool EvaluatePracticeRetrieve(std::string& keyName, const TRef<IHL7XCNList>& xcnList);
  bool GetPracticeDetailsForUser(const std::string& xcnID, std::string& keyName,
                                 const TRef<IHL7XCNList>& xcnList, const std::string& serverName);
  void GetPracticeDetailsForUser(const std::string& xcnID, const std::string& serverName);

  // ---- Directory entries and HD values. `serverHD`/`hd` are required.
  // The first ZDL of the reply, null without one.
  TRef<IZDL> GetZDLByHD(const TRef<IHL7HD>& serverHD, const std::string& serverName);
  std::string GetZDLByHDHL7(const TRef<IHL7HD>& serverHD);
  // The same query sent with mtORU_R; `zdl` is null after a failure too.
  bool GetZDLByHDEx(const TRef<IHL7HD>& hd, TRef<IZDL>& zdl, const std::string& serverName);
  bool GetZDLForXCNID(const std::string& xcnID, TRef<IZDL>& zdl, const std::string& serverName);
  std::string GetZDLForXCNIDHL7(const std::string& xcnID);
  bool GetZDLByXCNID(const std::string& xcnID, TRef<IZDL>& zdl, const std::string& serverName);
  TRef<IZDL> GetZDLBySMDTargetURI(const std::string& targetURI, THL7MessageType messageType,
                                  const std::string& serverName);
  TRef<IZDL> GetHDKeyBySMDTargetURI(const std::string& targetURI, THL7MessageType messageType,
                                    const std::string& serverName);
  // The first RDT's index (also Segment_Index) or -1; the rows stay for the caller.
  std::int32_t GetHDValues(THL7HDLookupField searchField, const std::string& searchString,
                           std::int32_t maxMatches, bool routableOnly,
                           const std::string& serverName, bool activeOnly);
  // Appends one HD per RDT (columns namespace ID, universal ID, type) to `hdList`, which is not
  // emptied first; the number appended.
  std::int32_t GetActiveZDLHDList(const TRef<IHL7HDList>& hdList, const std::string& serverName);
  std::int32_t GetInactiveZDLHDList(const TRef<IHL7HDList>& hdList,
                                    const std::string& serverName);
  void InactiveZDLs(const std::string& serverName);

  // ---- Scheduling resources. A failed exchange is logged ("TMFQCreate.AIXList") and gives an
  // empty list.
  TRef<IAIPList> AIPList();
  TRef<IAIGList> AIGList();
  TRef<IAILList> AILList();
  TRef<IAISList> AISList();
  std::string BuildAIXQuery(const std::string& resourceType);

  // ---- Observation master files
  std::vector<TRef<IInterface>> OMX_AllBatteries(const std::string& serverName);
  std::vector<TRef<IInterface>> OMX_AllOM1(const std::string& serverName);
  // Every OM1, each carrying in OM1-7 the members of the OM5 segments that follow it; an OM5
  // before any OM1 fails an assertion.
  std::vector<TRef<IInterface>> OMX_BatteriesForCodes(const TRef<IHL7CEList>& codeList,
                                                      const std::string& serverName);
  // Every OM1 and OM5, in reply order.
  std::vector<TRef<IInterface>> OMX_OMX_ForArchetype(const std::string& archetypeID,
                                                     const std::string& serverName);
  // Appends column 0 of every RDT to `list`; the number of rows.
  std::int32_t OMX_ArchetypeIDs(TStringList& list, const std::string& serverName);
  // Lists of different lengths fail an assertion before anything is sent.
  void RetrieveOBXAsRDTForArchetype(const std::string& archetypeID,
                                    const std::string& fromObservationDate,
                                    const std::string& toObservationDate,
                                    const TStringList& observationSubIDs,
                                    const TStringList& rdtColumnNames, bool simpleDisplay);

  // ---- Schedules, value sets, alerts, reminders and postcodes
  void SchedulesQuery(bool onlyActive, std::int32_t& scheduleCount);
  // Appends "set name=provider" per RDT.
  void ValueSetNames(const std::string& filter, TStringList& list);
  // One value per RDT over the reply's own row.
  TebValueSetItems ValueSet(const std::string& valueSetName, const std::string& xcnID);
  // One alert per RDT; a row with an unreadable date stops the query with the conversion error.
  TebAdminAlertItems AdminAlerts(std::int32_t pidKey, std::int32_t xpnKey);
  // Empties `list`, then sets the value of name column 0 to column 1 per RDT (an empty column 1
  // removes the name).
  void SMSReminderTexts(TStringList& list);
  // Nothing is built or sent for an empty `inRange` (result 0); else appends column 0 of every
  // RDT to `outList` and returns the number of rows.
  std::int32_t GetPostcodesInRange(const TStringList& inRange, std::int32_t distance,
                                   TStringList& outList, const std::string& serverName);

 private:
  // Executes and returns the first STF's index (stored) or -1.
  std::int32_t ExecuteForSTF(THL7MessageType messageType, const std::string& serverName);
  // Direct send, then whether a segment of that name came back (stored).
  bool DirectSendFor(const std::string& serverName, const std::string& segmentName);
  std::string BuildStatsQuery(TMFQFormID form, const TRef<IHL7CEList>& universalIDList,
                              const TRef<IHL7CE>& loincID, const std::string& resultType,
                              const std::string& startDate, const std::string& endDate);
  void BuildUserQuery(TMFQFormID form, const std::string& xcnID);
  // A column of a reply row: field RDT-(column+1) as text, "" past the row's end.
  static std::string Column(const TRef<IRDT>& rdt, std::int32_t column);
  TRef<IZDL> FirstZDL();
  void BuildZDLByHD(const TRef<IHL7HD>& serverHD);
  void BuildZDLForXCNID(const std::string& xcnID);
  std::int32_t ZDLHDList(const char* status, const TRef<IHL7HDList>& hdList,
                         const std::string& serverName);
  // Sends the resource query; the first segment of that name (also Segment_Index) or -1.
  std::int32_t AIXList(const std::string& segmentName);
  template <class L>
  TRef<L> ResourceList(TRef<L> list, const std::string& segmentName);
  // Every segment named `names` (any of them) in reply order.
  std::vector<TRef<IInterface>> SegmentsNamed(std::initializer_list<const char*> names);
  // Column 0 of every RDT appended to `list`; the number of rows.
  std::int32_t FirstColumns(TStringList& list);

  TCustomExecuteEvent FOnCustomExecute;
  std::int32_t FSegment_Index = -1;
  TRef<IHL7HD> FSendingFacility;
};

// The first STF for `providerNumber` from `query`'s object, made (without owner) when `query`
// is empty and kept there for the caller; null unless the reply index is above 0. The segment
// belongs to the reply that object holds.
TRef<ISTF> STFForProviderNumber(const std::string& providerNumber,
                                std::unique_ptr<TMFQCreate>& query, THL7MessageType messageType);

}  // namespace halyard
