// The patient queries sent as a batch of one QRY^R02. The graph data query asks for the
// cumulative results of chosen observation codes over a period, the patient named by an
// identifier of a given kind or by the external ID. The patient history query asks for the
// patient's current history, by the server group's own identifier when the patient has one, else
// by name and date of birth. Both parse the reply into the producer's message before checking it.
#pragma once

#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "hl7client/lookups/HL7Producer.h"

namespace halyard {

class IHL7CEList;
class IHL7CX;
class IPID;

inline constexpr const char* kGraphDataTask = "Retrieve Graph Data";
inline constexpr const char* kGraphDataDone = "Graph Data Retrieved";
inline constexpr const char* kGraphingGroupsCodeSet = "GRAPHING_GROUPS";
inline constexpr const char* kGraphNoMatchingCXType =
    "No suitable matching cxtype identifier for patient found in PID for requesting data";
inline constexpr const char* kGraphNoPatientIdentifier =
    "No suitable identifier for patient found in PID for requesting data";

class TGraphDataRetrieve : public THL7Producer {
 public:
  // Each raises EHL7ParameterError when the patient has no identifier to ask by: none of PID-3
  // of `matchingCXType`'s kind when it names a kind, else an empty PID-2.
  static TRef<TGraphDataRetrieve> CreateForCodes(std::int32_t token, const TRef<IPID>& pid,
                                                 const TStringList& graphCodes,
                                                 const TRef<IHL7CX>& matchingCXType);
  static TRef<TGraphDataRetrieve> CreateForCodesList(std::int32_t token, const TRef<IPID>& pid,
                                                     const TRef<IHL7CEList>& graphCodeList,
                                                     std::int32_t maxMatches,
                                                     const std::string& startDate,
                                                     const std::string& endDate,
                                                     const TRef<IHL7CX>& matchingCXType);
  // The codes of an entry of the local code set "GRAPHING_GROUPS", by index or by name.
  static TRef<TGraphDataRetrieve> CreateForGraphIndex(const TRef<IPID>& pid,
                                                      std::int32_t graphIndex,
                                                      const std::string& startDate,
                                                      const std::string& endDate,
                                                      const TRef<IHL7CX>& matchingCXType);
  static TRef<TGraphDataRetrieve> CreateForGraphName(const TRef<IPID>& pid,
                                                     const std::string& graphName,
                                                     const TRef<IHL7CX>& matchingCXType);

  // Keeps a copy of `pid` of its own; use the Create functions.
  TGraphDataRetrieve(std::int32_t token, const TRef<IPID>& pid,
                     const TRef<IHL7CX>& matchingCXType);

  const TStringList& GraphCodeList() const { return FGraphCodeList; }
  std::int32_t MaxMatches() const { return FMaxmatches; }

 protected:
  void ProduceHL7Now() override;
  void ProcessResponse() override { LoadResponse(false); }

 private:
  TRef<IPID> FPID;
  // The PID-3 identifier asked by, or -1 to ask by PID-2.
  std::int32_t FMatchedIdentifier = -1;
  std::string FEndDate;
  std::string FStartdate;
  TStringList FGraphCodeList;
  TRef<IHL7CEList> FCECodes;
  std::int32_t FMaxmatches = 0;
};

inline constexpr const char* kPatientHistoryTaskPrefix = "Retrieve patient history for ";
inline constexpr const char* kPatientHistoryDone = "Task Successful";
inline constexpr const char* kCurrentPatientHistory = "CURRENT_PATIENT_HISTORY";
inline constexpr const char* kCurrentPatientHistoryByID = "CURRENT_PATIENT_HISTORY_BY_ID";

class TRetrievePatientHistory : public THL7Producer {
 public:
  // Keeps a copy of `pid` of its own, so later changes to the caller's message do not reach the
  // request.
  TRetrievePatientHistory(std::int32_t token, const TRef<IPID>& pid);

 protected:
  void ProduceHL7Now() override;
  void ProcessResponse() override { LoadResponse(false); }

 private:
  TRef<IPID> FPID;
};

}  // namespace halyard
