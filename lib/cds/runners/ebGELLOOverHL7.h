// GELLO execution as an HL7 stored-procedure query (SPQ^Z15, query tag "GELLOV2") on the
// "DEFAULT" connection: the JSON request in the one "request" parameter, the reply in the one
// field of the one RDT.
#pragma once

#include "cds/runners/ebGELLOExecIntf.h"

namespace halyard {

inline constexpr const char* kGelloHL7QueryTag = "GELLOV2";
inline constexpr const char* kGelloHL7TriggerEvent = "Z15";
inline constexpr const char* kGelloHL7RequestParam = "request";
inline constexpr const char* kGelloHL7Location = "TGelloViaHL7.ExecuteGELLO";
inline constexpr const char* kGelloHL7RDTCount = "Incorrect RDT count on SPR.";
inline constexpr const char* kGelloHL7FieldCount = "Incorrect field count on RDT.";

class TGelloViaHL7 : public TebInterfacedObject, public virtual IGELLOviaHL7 {
 public:
  // Failures of sending and of the reply checks are logged under "TGelloViaHL7.ExecuteGELLO"
  // and raised again unchanged.
  std::string ExecuteGELLO(const std::string& jsonRequest,
                           const std::string& serverCommand) override;
};

TRef<IGELLOviaHL7> CreateGelloViaHL7();

}  // namespace halyard
