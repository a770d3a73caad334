// Remote procedure calls over HL7: the stored-procedure request (SPQ with an SPR naming the
// service, the procedure and its QIP parameters), the check of its tabular reply (RDF columns,
// RDT rows) and the ready-made calls of the server's framework, storage, reports and
// health-identifier services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/SPRReply.h"

namespace halyard {

class IHL7EI;
class IHL7HD;
class IRDF;
class TStringList;

inline constexpr const char* kOneRPCResponse = "Can only handle 1 RPC response at a time";
inline constexpr const char* kNoRDTSegments = "No RDT segments in Message";
inline constexpr const char* kNotAnRDTSegment = "Requested segment is not a RDT segment";
inline constexpr const char* kIHIValidated = "This patient's IHI has been successfully validated.";
inline constexpr const char* kIHINotValidated = "This patient's IHI could not be validated.";
inline constexpr const char* kHILookupError = "Error during HI lookup - %s (Class: %s)";
inline constexpr const char* kFailedToRetrieveImage = "Failed to retrieve image";
inline constexpr const char* kProxyNoRDT = "No RDT in Proxy response";
inline constexpr const char* kProxyResponseNotOK =
    "Failed to return response via proxy (not \"OK\")";

// The stored-procedure reply: the positions of its RDF and rows, read after the check.
class THL7SPRProcess : public THL7Combo {
 public:
  explicit THL7SPRProcess(TComponent* owner = nullptr);

  void Clear() override;
  // Exactly one message; from position 2 an ERR raises at once, a QAK whose status is not
  // exactly "OK" rejects the call after the walk, the last RDF and the run of RDT rows are noted.
  void CheckForErrors() override;

  TRef<IMSH> MSH();
  TRef<IRDF> RDF();
  bool HasRDF() const { return FReply.RDF_Index >= 0; }
  std::int32_t RDT_Count() const { return FReply.RDT_Count; }
  TRef<IRDT> GetRDT(std::int32_t index);
  // Row `rowIndex`'s value of the first column named `fieldName` (any case); "" for a row or
  // column that is not there.
  std::string GetFieldValue(std::int32_t rowIndex, const std::string& fieldName);

 protected:
  TSPRReplyIndex FReply;
};

struct TValidateIHIResponse {
  bool Success = false;
  std::string DisplayMessage;
  std::string ValidIHI;
  bool RecordStatusVerified = false;
  bool NumberStatusActive = false;
};

class THL7SPRCreate : public THL7SPRProcess {
 public:
  using THL7SPRProcess::THL7SPRProcess;

  // Clears the component and adds MSH ("SPQ", `triggerEvent`) and SPR (`queryTag`, the procedure
  // with coding system "L").
  TRef<ISPR> BuildSPRMessage(const std::string& triggerEvent, const std::string& queryTag,
                             const std::string& procedureName);
  void AddInputParam(const std::string& fieldName, const std::string& value);
  // "yyyymmddhhnn" with a time of day, else "yyyymmdd"; the null date is an empty value.
  void AddInputParamDate(const std::string& fieldName, TDateTime value);
  void AddInputParams(const std::string& fieldName, const TStringList& params);
  void AddInputParams(const std::string& fieldName, const std::vector<std::string>& params);

  // ---- Framework and storage calls
  std::string BaseDirectory(const std::string& serverName);
  void PopupServerWindow(const std::string& serverName);
  std::string ServerPID(const std::string& serverName);
  void ShutdownServer(const std::string& serverName);
  bool DirectoryExists(const std::string& serverName, const std::string& directory);
  char PathDelim(const std::string& serverName);
  char PathSep(const std::string& serverName);
  std::string DriveDelim(const std::string& serverName);
  TRef<IHL7HD> GetServerApplication(const std::string& serverName);
  void RecreatepooledItems(const std::string& serverName);
  bool OrderExists(const TRef<IHL7EI>& orderNumber, const std::string& serverName);
  void AdminRebuldPID(std::int32_t pidKey, const std::string& serverName);
  // False unless the reply has exactly three rows; the component is cleared after reading.
  bool LoadRemoteConfigData(const std::string& serverName, std::string& globalText,
                            std::string& sharedText, std::string& baseDirectory,
                            TRef<IHL7HD>& application);
  bool RetrieveUsersSendOutReportCEs(std::string& sACEList);
  // Builds the image request and sends nothing.
  void BuildImageQuery(const TRef<IHL7HD>& hd, const std::string& filePointer,
                       const std::string& password, bool dicom);
  void RetrieveBase64EncodedRPImage(const TRef<IHL7HD>& hd, const std::string& filePointer,
                                    const std::string& password, bool dicom,
                                    std::string& base64Image);

  // ---- Server reports: the rows are left for the caller
  void ServerReport_ConfigProblemsForServer(std::int32_t serverIDID, const std::string& maxRunTime,
                                            const std::string& serverName);
  void ServerReport_CurrentAlerts(const std::string& serverName);
  void ServerReport_GetAlertDetails(std::int32_t alertsID, const std::string& serverName);
  void ServerReport_MarkAlertAsHandled(std::int32_t alertsID, const std::string& serverName);
  void ServerReport_GetGenericReportList(TDateTime atDate, const std::string& serverName);
  void ServerReport_NonConnectingClients(TDateTime atDate, const std::string& serverName);
  void ServerReport_ServersWithConfigProblems(const std::string& serverName);
  void ServerReport_ServersWithMissingReports(const std::string& serverName);
  void ServerReport_GetMessageVolumeForPractice(TDateTime startDate, TDateTime endDate,
                                                const TRef<IHL7HD>& practice,
                                                const std::string& serverName);
  void ServerReport_LastMachineUsed(const TRef<IHL7HD>& hd, const std::string& serverName,
                                    TDateTime fromDate);

  // ---- Proxy connections: a client serving as a remote end of the server's proxy
  void WaitForMessageViaProxy(const std::string& serverName, std::int32_t& messageID,
                              std::string& messageType, std::string& message);
  // The request text; the component is cleared after.
  std::string WaitForMessageBuild(const std::string& session, std::int32_t timeout);
  std::string WaitForMessageDecodeReturn(const std::string& response, std::string& messageType,
                                         std::int32_t& messageID);
  void ReturnResponseToProxy(const std::string& serverName, std::int32_t messageID,
                             const std::string& message);
  std::string ReturnResponseToProxyBuild(std::int32_t messageID, const std::string& message);
  void ReturnResponseToProxyDecodeResponse(const std::string& response);

  // ---- Health-identifier service
  TValidateIHIResponse ValidateIHI(const std::string& pidKey);
  bool ValidateHPII(const std::string& qdID, const std::string& hpii,
                    const std::string& familyName, const std::string& givenName,
                    const std::string& dateOfBirth, std::string& hpiiStatus,
                    std::string& responseMessage);
  bool TestIHILookup(TStringList& messages);

 private:
  // Adds a parameter whose values are sub-components of component 2.
  void AddParam(const std::string& fieldName, const std::vector<std::string>& values);
  // The checked reply of a wait: exactly one row (MessageType, MessageID, message); an
  // "EXCEPTION" row raises the memento it carries.
  std::string ReadWaitReply(std::string& messageType, std::int32_t& messageID);
  void CheckReturnReply();
  // Row 0 field 0 of a call without parameters, or "" without rows.
  std::string FirstValue(const std::string& procedureName, const std::string& serverName);
  // A one-character answer of "IFRAMEWORK", else `fallback`; a rejected call gives `rejected`.
  std::string OneCharacter(const std::string& procedureName, const std::string& serverName,
                           const std::string& fallback, const std::string& rejected);
};

}  // namespace halyard
