// The referral query: a "QRY" "I12" batch asking the server for the stored referral a message
// identifier names ("SINGLE_REF") or for a patient's virtual medical record ("VMR"); the reply
// stays in the component.
#pragma once

#include <cstdint>
#include <string>

#include "hl7client/calls/HL7Combo.h"

namespace halyard {

class IHL7EI;

inline constexpr const char* kSingleRefQuery = "SINGLE_REF";
inline constexpr const char* kVMRQuery = "VMR";

class THL7QRYI12 : public THL7Combo {
 public:
  using THL7Combo::THL7Combo;

  // True when the reply holds at least one message.
  bool RetrieveREFMessage(const TRef<IHL7EI>& messageID, const std::string& serverName);
  bool RetrieveVMRMessage(std::int32_t pidID, const std::string& serverName);

 private:
  // Builds the batch around an MSH and a QRD filled by `fill`, executes it and counts messages.
  template <class F>
  bool Query(const std::string& serverName, F&& fill);
};

}  // namespace halyard
