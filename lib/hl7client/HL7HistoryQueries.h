// The patient history query: a batch of one QRY^R02 that asks the server for the patient's
// current history, by the server group's own identifier when the patient has one, else by name
// and date of birth; the reply is parsed into the producer's message.
#pragma once

#include <cstdint>
#include <string>

#include "hl7client/HL7Producer.h"

namespace halyard {

class IPID;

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
