// The master-file queries ("MFQ"): each query method builds one query into the component's own
// message from a row of hl7client/DMFQForms.def and the method's arguments, sends it (through
// Execute, the direct send or a custom executor) and reads the reply the component then holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "hl7client/HL7Combo.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IHL7CE;
class IHL7CEList;
class IHL7HD;
class IHL7XCNList;
class IRDT;
class ISTF;
class ISTFList;
class IZDL;

inline constexpr const char* kMFQMessageType = "MFQ";
inline constexpr const char* kMFQMarker = "MFQ";
inline constexpr const char* kMasterDirectory = "MASTER";
inline constexpr const char* kLocalDirectory = "LOCAL";
inline constexpr const char* kNoEncryptionType = "Encryption type not specified";
inline constexpr const char* kUnknownEncryptionType = "Unknown encryption type %s";
inline constexpr const char* kDSCStatusText = "Input DSC: %s Output DSC: %s";

// The segment a query form has after its QRD.
enum class TMFQTail : std::uint8_t { None, QRF, DSC };

// One row of hl7client/DMFQForms.def.
struct TMFQForm {
  const char* Event;
  const char* QueryName;
  const char* QueryID;
  bool MFQMarker;
  TMFQTail Tail;
};

enum class TMFQFormID : std::uint8_t {
#define HALYARD_MFQ_FORM(Id, Event, QueryName, QueryID, MFQMarker, Tail) Id,
#include "hl7client/DMFQForms.def"
#undef HALYARD_MFQ_FORM
};

const TMFQForm& MFQForm(TMFQFormID id);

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

 private:
  // Executes and returns the first STF's index (stored) or -1.
  std::int32_t ExecuteForSTF(THL7MessageType messageType, const std::string& serverName);
  // Direct send, then whether a segment of that name came back (stored).
  bool DirectSendFor(const std::string& serverName, const std::string& segmentName);
  std::string BuildStatsQuery(TMFQFormID form, const TRef<IHL7CEList>& universalIDList,
                              const TRef<IHL7CE>& loincID, const std::string& resultType,
                              const std::string& startDate, const std::string& endDate);
  void BuildUserQuery(TMFQFormID form, const std::string& xcnID);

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
